// The ways the program talks to its user. Each front end hands in its own
// implementation: the command line prints, the GUI shows message boxes captioned
// "UBEK-Anlagennahtstein", tests record the sequence.
//
// All texts are UTF-8. Names taken from a file (Windows-1252 bytes) are formatted into a
// message through ShownName (support/text.h), which converts them and escapes their
// control characters.
#pragma once

#include <string>
#include <string_view>

#include "support/diagnostic_sink.h"

namespace nahtstein {

inline constexpr std::string_view kAppCaption = "UBEK-Anlagennahtstein";

class Messages : public DiagnosticSink {
 public:
  // A warning box (warning icon, one "OK"); returns when it is closed. Every error message.
  virtual void Warn(std::string_view text) = 0;
  // An information box owned by the current page ("Operation ausgeführt.", notices).
  virtual void Info(std::string_view text) = 0;
  // The choice box ("Bitte Operation auswählen!").
  virtual void Choice(std::string_view text) = 0;
  // A question before something that cannot be undone by the next operation ("Alle 5
  // Immobilien löschen?"): buttons "Ja" and "Nein", "Nein" preselected; true for "Ja".
  // The command line never asks: it answers as its options say.
  virtual bool Ask(std::string_view question) = 0;
  // A diagnostic line of the expect-readers ("I: %d S: %d\n"), standard output.
  void Diagnostic(std::string_view line) override = 0;
};

// Swallows everything; for callers that need no report (benchmarks, probes).
class SilentMessages final : public Messages {
 public:
  void Warn(std::string_view) override {}
  void Info(std::string_view) override {}
  void Choice(std::string_view) override {}
  bool Ask(std::string_view) override { return false; }
  void Diagnostic(std::string_view) override {}
};

inline constexpr std::string_view kOperationDone = "Operation ausgeführt.";

}  // namespace nahtstein
