// Where the expect-readers of the file formats write their diagnostic line when a repeated
// field differs ("I: %d S: %d\n", "I: %f S: %f Diff: %e\n"). The lines belong to the file
// formats: the same text in every front end, on standard output, one per mismatch as it
// is read (also for a mismatch that does not reject its record). It is the only thing a
// reader tells while it reads; what failed comes back to its caller as a value.
#pragma once

#include <string_view>

namespace nahtstein {

class DiagnosticSink {
 public:
  virtual ~DiagnosticSink() = default;
  virtual void Diagnostic(std::string_view line) = 0;
};

// Drops every line; for readers that must stay silent (the change report's second read).
class NoDiagnostics final : public DiagnosticSink {
 public:
  void Diagnostic(std::string_view) override {}
};

}  // namespace nahtstein
