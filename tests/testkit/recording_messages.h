// A Messages that records every box and line, for comparing sequences in tests.
#pragma once

#include <deque>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "support/messages.h"

namespace nahtstein::test {

// One recorded call: which method was used and with what text. The defaulted comparison takes both
// into account, so whole sequences can be checked with ==, and GoogleTest finds PrintTo by its
// name when it reports a mismatch.
struct Recorded {
  enum Kind { kWarn, kInfo, kChoice, kDiagnostic, kAsk } kind;
  std::string text;
  friend bool operator==(const Recorded&, const Recorded&) = default;
  friend void PrintTo(const Recorded& r, std::ostream* os) {
    // Indexed by kind, so the names must stay in the order of the enumerators.
    static const char* kKinds[] = {"Warn", "Info", "Choice", "Diagnostic", "Ask"};
    *os << kKinds[r.kind] << "(\"" << r.text << "\")";
  }
};

class RecordingMessages final : public Messages {
 public:
  void Warn(std::string_view t) override { all.push_back({Recorded::kWarn, std::string(t)}); }
  void Info(std::string_view t) override { all.push_back({Recorded::kInfo, std::string(t)}); }
  void Choice(std::string_view t) override { all.push_back({Recorded::kChoice, std::string(t)}); }
  void Diagnostic(std::string_view t) override { all.push_back({Recorded::kDiagnostic, std::string(t)}); }
  // Recorded; answered by the next of answers, "Nein" when none is left.
  bool Ask(std::string_view t) override {
    // Recorded before the answer is looked up, so a question without a prepared answer still shows
    // in the sequence.
    all.push_back({Recorded::kAsk, std::string(t)});
    if (answers.empty()) return false;
    const bool yes = answers.front();
    answers.pop_front();
    return yes;
  }

  // The texts of one kind in call order; how they interleave with other kinds shows only in all.
  std::vector<std::string> Texts(Recorded::Kind kind) const {
    std::vector<std::string> out;
    for (const auto& r : all)
      if (r.kind == kind) out.push_back(r.text);
    return out;
  }
  std::vector<std::string> Warnings() const { return Texts(Recorded::kWarn); }
  std::vector<std::string> Diagnostics() const { return Texts(Recorded::kDiagnostic); }
  // Drops the records only; answers not yet used stay queued for later questions.
  void clear() { all.clear(); }

  std::vector<Recorded> all;
  std::deque<bool> answers;  // for Ask, in turn
};

}  // namespace nahtstein::test
