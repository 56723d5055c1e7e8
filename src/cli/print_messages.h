// Messages for the command line: warning and choice boxes on standard error, information
// boxes, diagnostic lines and shown values on standard output. A question is not asked: it
// is printed on standard error and answered "Nein"; a command whose question an option can
// answer says so itself.
#pragma once

#include <cstdio>
#include <string_view>

#include "support/messages.h"

namespace nahtstein::cli {

class PrintMessages final : public Messages {
 public:
  void Warn(std::string_view text) override { Box(stderr, text); }
  void Info(std::string_view text) override { Box(stdout, text); }
  void Choice(std::string_view text) override { Box(stderr, text); }
  bool Ask(std::string_view question) override {
    Box(stderr, question);
    return false;
  }
  void Diagnostic(std::string_view line) override {
    std::fwrite(line.data(), 1, line.size(), stdout);
    std::fflush(stdout);
  }

 private:
  // A box's text as it stands, ending in exactly one newline.
  static void Box(std::FILE* f, std::string_view text) {
    while (!text.empty() && text.back() == '\n') text.remove_suffix(1);
    std::fflush(f == stderr ? stdout : stderr);
    std::fwrite(text.data(), 1, text.size(), f);
    std::fputc('\n', f);
    std::fflush(f);
  }
};

}  // namespace nahtstein::cli
