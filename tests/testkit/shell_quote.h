// One word for the POSIX shell: quoted so that the shell passes it on unchanged.
#pragma once

#include <string>

namespace nahtstein::test {

inline std::string ShellQuote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

}  // namespace nahtstein::test
