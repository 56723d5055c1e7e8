#include "cli/platform.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "support/utf8.h"
#endif

namespace nahtstein::cli {

#ifdef _WIN32

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return {argv, argv + argc};
  std::vector<std::string> args;
  args.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
  LocalFree(wide);
  return args;
}

namespace {

// The console receives the program's output through a pipe put in place of the C
// runtime's file descriptors 1 and 2: a thread reads the UTF-8 bytes, converts every complete
// piece to UTF-16 once and writes it with WriteConsoleW. The runtime's narrow path would
// write the bytes in the console's code page, which garbles every umlaut.
struct ConsolePump {
  HANDLE console = nullptr;
  HANDLE readEnd = nullptr;
  HANDLE thread = nullptr;
  int fds[2] = {-1, -1};  // the descriptors that write into the pipe
};
ConsolePump pump;

void WriteToConsole(HANDLE console, std::string_view utf8) {
  if (utf8.empty()) return;
  const std::wstring wide = WideFromUtf8(utf8);
  for (size_t at = 0; at < wide.size();) {
    DWORD written = 0;
    const DWORD chunk = static_cast<DWORD>(std::min<size_t>(wide.size() - at, 16384));
    if (!WriteConsoleW(console, wide.data() + at, chunk, &written, nullptr) || written == 0) return;
    at += written;
  }
}

DWORD WINAPI PumpToConsole(void*) {
  std::string pending;
  char buffer[4096];
  DWORD got = 0;
  while (ReadFile(pump.readEnd, buffer, sizeof buffer, &got, nullptr) && got > 0) {
    pending.append(buffer, got);
    const size_t complete = CompleteUtf8Prefix(pending);
    WriteToConsole(pump.console, std::string_view(pending).substr(0, complete));
    pending.erase(0, complete);
  }
  WriteToConsole(pump.console, pending);  // an incomplete sequence at the very end
  return 0;
}

bool IsConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != FALSE;
}

// At exit: what the streams still hold goes into the pipe, the pipe is closed and the
// thread writes the rest before the process ends.
void FinishConsolePump() {
  std::fflush(stdout);
  std::fflush(stderr);
  for (int fd : pump.fds)
    if (fd >= 0) _close(fd);
  WaitForSingleObject(pump.thread, 10000);
}

}  // namespace

void UseUtf8Console() {
  const HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
  const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
  const bool outConsole = IsConsole(out), errConsole = IsConsole(err);
  if (!outConsole && !errConsole) return;  // both redirected: the bytes stay as they are
  HANDLE writeEnd = nullptr;
  if (!CreatePipe(&pump.readEnd, &writeEnd, nullptr, 0)) return;
  const int pipeFd = _open_osfhandle(reinterpret_cast<intptr_t>(writeEnd), _O_WRONLY | _O_TEXT);
  if (pipeFd < 0) {
    CloseHandle(writeEnd);
    CloseHandle(pump.readEnd);
    return;
  }
  // Taking descriptors 1 and 2 over closes the console handles they had: the pump writes
  // through a copy of its own.
  if (!DuplicateHandle(GetCurrentProcess(), outConsole ? out : err, GetCurrentProcess(), &pump.console, 0, FALSE,
                       DUPLICATE_SAME_ACCESS)) {
    _close(pipeFd);
    CloseHandle(pump.readEnd);
    return;
  }
  std::fflush(stdout);
  std::fflush(stderr);
  // One pipe for both streams when both are the console, so that their lines keep their
  // order; a redirected stream keeps its file.
  if (outConsole && _dup2(pipeFd, 1) == 0) pump.fds[0] = 1;
  if (errConsole && _dup2(pipeFd, 2) == 0) pump.fds[1] = 2;
  _close(pipeFd);
  pump.thread = CreateThread(nullptr, 0, &PumpToConsole, nullptr, 0, nullptr);
  if (!pump.thread) return;
  std::atexit(FinishConsolePump);
}

#else

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

void UseUtf8Console() {}

#endif

size_t CompleteUtf8Prefix(std::string_view bytes) {
  // Look back over at most three continuation bytes for the lead byte of the last sequence.
  size_t start = bytes.size();
  for (size_t back = 0; back < 4 && start > 0; ++back) {
    const auto c = static_cast<unsigned char>(bytes[start - 1]);
    if ((c & 0xC0) != 0x80) {
      const size_t lead = start - 1;
      const size_t length = c < 0x80 ? 1 : (c & 0xE0) == 0xC0 ? 2 : (c & 0xF0) == 0xE0 ? 3 : (c & 0xF8) == 0xF0 ? 4 : 1;
      return bytes.size() - lead >= length ? bytes.size() : lead;
    }
    --start;
  }
  return bytes.size();  // no lead byte near the end: nothing is waiting to be completed
}

}  // namespace nahtstein::cli
