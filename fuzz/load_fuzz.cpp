// libFuzzer target: any bytes either load or are refused, never crash, and whatever loads
// is written back to bytes that load again and have the same size.
//   scripts/fuzz.sh [seconds]   (builds it in build-fuzz, see fuzz/CMakeLists.txt)
#include <cstdint>
#include <cstdlib>
#include <span>

#include "document/anlage_doc.h"
#include "support/messages.h"

namespace {

class FixedSheets final : public nahtstein::RollDataSheets {
 public:
  int16_t ExtraLengthFor(const std::string& rolFile) override { return nahtstein::HasDllModel(rolFile) ? 12 : 0; }
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  nahtstein::SilentMessages quiet;
  FixedSheets sheets;
  nahtstein::AnlageDoc doc;
  if (!doc.LoadBytes(std::span(data, size), quiet, &sheets)) return 0;
  const auto once = doc.Serialize();
  nahtstein::AnlageDoc again;
  if (!again.LoadBytes(once, quiet, &sheets)) std::abort();
  if (again.Serialize().size() != once.size()) std::abort();
  return 0;
}
