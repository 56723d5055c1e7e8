#include "cli/platform.h"

#ifdef _WIN32
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// after windows.h, which it needs
#include <shellapi.h>

#include <cstdlib>

#include "support/utf8.h"
#endif

namespace nahtstein::cli {

#ifdef _WIN32

namespace {

// The console's code page before UseUtf8Console, for the exit handler to put back: an atexit
// function takes no arguments, so it can only find it here. Written once, at start-up.
UINT savedOutputCp = 0;

}  // namespace

std::vector<std::string> Utf8Arguments(int argc, char** argv) {
  int count = 0;
  wchar_t** wide = CommandLineToArgvW(GetCommandLineW(), &count);
  if (!wide) return {argv, argv + argc};
  std::vector<std::string> args;
  args.reserve(static_cast<size_t>(count));
  for (int i = 0; i < count; ++i) args.push_back(Utf8FromWide(wide[i]));
  // The array and its strings are one block owned by the caller, freed once the copies are made.
  LocalFree(wide);
  return args;
}

void UseUtf8Console() {
  const UINT current = GetConsoleOutputCP();
  if (current == 0 || current == CP_UTF8) return;  // no console, or already UTF-8
  if (!SetConsoleOutputCP(CP_UTF8)) return;
  // Kept outside the function because an atexit handler cannot capture; it is set before the
  // handler is registered.
  savedOutputCp = current;
  std::atexit([] { SetConsoleOutputCP(savedOutputCp); });
}

#else

std::vector<std::string> Utf8Arguments(int argc, char** argv) { return {argv, argv + argc}; }

void UseUtf8Console() {}

#endif

}  // namespace nahtstein::cli
