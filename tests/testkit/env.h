// Setting and removing environment variables in tests, on Linux and on Windows.
#pragma once

#include <cstdlib>

namespace nahtstein::test {

// Sets name to value; a null value removes the variable (on Windows: sets it empty,
// which getenv reports as missing).
inline void SetEnv(const char* name, const char* value) {
#ifdef _WIN32
  _putenv_s(name, value ? value : "");
#else
  if (value)
    setenv(name, value, 1);
  else
    unsetenv(name);
#endif
}

// A locale whose decimal mark is a comma, by the name the system knows it under.
#ifdef _WIN32
inline constexpr const char* kCommaLocale = "German_Germany.1252";
#else
inline constexpr const char* kCommaLocale = "de_DE.UTF-8";
#endif

}  // namespace nahtstein::test
