// Runs the `nahtstein` binary and collects its exit status and both output streams.
#pragma once

#include <sys/wait.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "testkit/temp_dir.h"

namespace nahtstein::test {

struct CliResult {
  int exitCode = -1;
  std::string out;
  std::string err;
};

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

inline CliResult RunCli(const std::vector<std::string>& args, const std::string& env = "") {
  TempDir io;
  std::string cmd = env + " " + ShellQuote(NAHTSTEIN_CLI);
  for (const auto& a : args) cmd += " " + ShellQuote(a);
  cmd += " >" + ShellQuote((io / "out").string()) + " 2>" + ShellQuote((io / "err").string()) + " </dev/null";
  const int status = std::system(cmd.c_str());
  CliResult r;
  r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  auto text = [](const std::vector<uint8_t>& b) { return std::string(b.begin(), b.end()); };
  r.out = text(ReadBytes(io / "out"));
  r.err = text(ReadBytes(io / "err"));
  return r;
}

inline std::filesystem::path SourceDir() { return NAHTSTEIN_SOURCE_DIR; }
inline std::filesystem::path DemoLayout() { return SourceDir() / "examples" / "demo.anl"; }
inline std::filesystem::path DemoHost() { return SourceDir() / "examples" / "ubek"; }

}  // namespace nahtstein::test
