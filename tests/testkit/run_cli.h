// Runs the `nahtstein` binary and collects its exit status and both output streams.
#pragma once

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/wait.h>
#endif

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "testkit/demo_files.h"
#include "testkit/shell_quote.h"
#include "testkit/temp_dir.h"

#ifdef _WIN32
#include "support/utf8.h"
#endif

namespace nahtstein::test {

// exitCode stays -1 when no exit status could be had, which keeps that case apart from a command
// that returned 0.
struct CliResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

#ifdef _WIN32

inline std::wstring Widen(const std::string& utf8) { return WideFromUtf8(utf8); }

// One argument quoted so that CommandLineToArgvW (and the C runtime) give it back unchanged.
inline std::wstring WindowsQuote(const std::wstring& arg) {
  // An empty argument must be quoted too, or it would vanish from the command line.
  if (!arg.empty() && arg.find_first_of(L" \t\n\v\"") == std::wstring::npos) return arg;
  std::wstring q = L"\"";
  // The length of the run of backslashes not yet written; how many are needed depends on the
  // character after it.
  size_t backslashes = 0;
  for (wchar_t c : arg) {
    if (c == L'\\') {
      ++backslashes;
      continue;
    }
    // Backslashes are special only in front of a quote: there they are doubled and one more
    // escapes the quote. So a\"b gets three backslashes before its quote, while those in a\b stay
    // single.
    q.append(c == L'"' ? 2 * backslashes + 1 : backslashes, L'\\');
    backslashes = 0;
    q += c;
  }
  // A run at the end stands before the closing quote, so it is doubled to keep that quote from
  // being escaped.
  q.append(2 * backslashes, L'\\');
  return q + L"\"";
}

// env holds changes of the environment in the shell's words: "NAME=value" sets, "env -u
// NAME" removes (the only forms the tests use).
inline std::wstring EnvironmentBlock(const std::string& env) {
  // The map also gives the block its order, sorted by upper-case name.
  std::map<std::wstring, std::wstring> vars;  // by upper-case name, as Windows compares them
  std::map<std::wstring, std::wstring> names;
  if (wchar_t* block = GetEnvironmentStringsW()) {
    // The block is a row of null-terminated strings that ends with an empty one.
    for (const wchar_t* p = block; *p; p += wcslen(p) + 1) {
      const std::wstring entry(p);
      // The search starts at 1 because Windows keeps entries whose name itself begins with '=',
      // such as "=C:=C:\dir"; there the name is "=C:".
      const size_t eq = entry.find(L'=', 1);
      if (eq == std::wstring::npos) continue;
      std::wstring upper = entry.substr(0, eq);
      for (auto& c : upper) c = static_cast<wchar_t>(towupper(c));
      names[upper] = entry.substr(0, eq);
      vars[upper] = entry.substr(eq + 1);
    }
    FreeEnvironmentStringsW(block);
  }
  std::istringstream words(env);
  for (std::string word; words >> word;) {
    if (word == "env") continue;
    if (word == "-u" && words >> word) {
      std::wstring upper = Widen(word);
      for (auto& c : upper) c = static_cast<wchar_t>(towupper(c));
      // A name left behind in names does no harm, since the block is built from vars.
      vars.erase(upper);
    } else if (const size_t eq = word.find('='); eq != std::string::npos) {
      std::wstring name = Widen(word.substr(0, eq)), upper = name;
      for (auto& c : upper) c = static_cast<wchar_t>(towupper(c));
      names[upper] = name;
      vars[upper] = Widen(word.substr(eq + 1));
    }
  }
  std::wstring block;
  for (const auto& [upper, value] : vars) block += names[upper] + L"=" + value + L'\0';
  // The additional null after the last entry ends the block.
  return block + L'\0';
}

// Both versions of RunProgram send the output to files in a TempDir and read them after the
// command has ended, so no pipe can fill up and stall it.
inline CliResult RunProgram(const std::filesystem::path& exe, const std::vector<std::string>& args,
                            const std::string& env = "") {
  TempDir io;
  const std::filesystem::path program = std::filesystem::absolute(exe);
  std::wstring cmd = WindowsQuote(program.wstring());
  for (const auto& a : args) cmd += L" " + WindowsQuote(Widen(a));
  // The handles must be inheritable, and CreateProcessW must be told to inherit, for the child to
  // use them as its streams.
  SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
  auto open = [&](const std::filesystem::path& p, DWORD access, DWORD disposition) {
    return CreateFileW(p.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE, &inherit, disposition,
                       FILE_ATTRIBUTE_NORMAL, nullptr);
  };
  HANDLE in = open(L"NUL", GENERIC_READ, OPEN_EXISTING);
  HANDLE out = open(io / "out", GENERIC_WRITE, CREATE_ALWAYS);
  HANDLE err = open(io / "err", GENERIC_WRITE, CREATE_ALWAYS);
  STARTUPINFOW si{};
  si.cb = sizeof si;
  si.dwFlags = STARTF_USESTDHANDLES;
  si.hStdInput = in;
  si.hStdOutput = out;
  si.hStdError = err;
  PROCESS_INFORMATION pi{};
  std::wstring block = EnvironmentBlock(env);
  CliResult r;
  // CreateProcessW may write into the command line, hence the mutable cmd.data(). The Unicode flag
  // must go with the wide environment block.
  if (CreateProcessW(program.c_str(), cmd.data(), nullptr, nullptr, TRUE, CREATE_UNICODE_ENVIRONMENT, block.data(),
                     nullptr, &si, &pi)) {
    WaitForSingleObject(pi.hProcess, INFINITE);
    DWORD code = 0;
    // The code is unsigned in Windows; one such as 0xC0000005 becomes a negative int here.
    if (GetExitCodeProcess(pi.hProcess, &code)) r.exitCode = static_cast<int>(code);
    CloseHandle(pi.hThread);
    CloseHandle(pi.hProcess);
  } else {
    r.err = "CreateProcessW failed with error " + std::to_string(GetLastError()) + "\n";
  }
  // Closed before TempDir goes: a file still open without FILE_SHARE_DELETE could not be removed.
  CloseHandle(in);
  CloseHandle(out);
  CloseHandle(err);
  auto text = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };
  // The command writes its text in the C runtime's text mode: CR LF line ends.
  auto lines = [&](const std::vector<uint8_t>& b) {
    std::string s = text(b), t;
    for (size_t i = 0; i < s.size(); ++i)
      if (!(s[i] == '\r' && i + 1 < s.size() && s[i + 1] == '\n')) t += s[i];
    return t;
  };
  r.out = lines(ReadBytes(io / "out"));
  // Appended, so that the message of a failed start is kept.
  r.err += lines(ReadBytes(io / "err"));
  return r;
}

#else

inline CliResult RunProgram(const std::filesystem::path& exe, const std::vector<std::string>& args,
                            const std::string& env = "") {
  TempDir io;
  // env stays unquoted because the shell has to interpret it; the program and its arguments are
  // quoted and reach it unchanged.
  std::string cmd = env + " " + ShellQuote(exe.string());
  for (const auto& a : args) cmd += " " + ShellQuote(a);
  cmd += " >" + ShellQuote((io / "out").string()) + " 2>" + ShellQuote((io / "err").string()) + " </dev/null";
  const int status = std::system(cmd.c_str());
  CliResult r;
  // A shell ended by a signal gives -1. A command killed beneath the shell is usually reported by
  // it as 128 plus the signal number.
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto text = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };
  r.out = text(ReadBytes(io / "out"));
  r.err = text(ReadBytes(io / "err"));
  return r;
}

#endif

// env: changes of the environment for the command, in the shell's words ("env -u NAME",
// "NAME=value").
inline CliResult RunCli(const std::vector<std::string>& args, const std::string& env = "") {
  // NAHTSTEIN_CLI must be defined as the path of the binary wherever this is compiled.
  return RunProgram(NAHTSTEIN_CLI, args, env);
}

}  // namespace nahtstein::test
