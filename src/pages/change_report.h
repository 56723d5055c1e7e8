// The line after "Operation ausgeführt.": what an operation changed, by kind, found by
// comparing the layout file as it was loaded, read once more record by record, with the
// document after the change. Nothing of the layout before the change is kept meanwhile.
#pragma once

#include <array>
#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace nahtstein {

class AnlageDoc;

inline constexpr std::string_view kNoChange = "Keine Änderung.";

// Whether the records of each kind (tracks, placed models, vehicles) came in order of id,
// and how many there were (deleted ones included), taken of a document right after loading.
struct LoadedOrder {
  std::array<bool, 3> inIdOrder{};
  std::array<size_t, 3> count{};
};
LoadedOrder OrderAsLoaded(const AnlageDoc& doc);

// "3 Gleise, 1 Immobilie und 3 Fahrzeuge gelöscht", "16 Gleise und 5 Immobilien um
// (1,50 | 0,00 | 0,00) m verschoben", "Keine Änderung.": the layout file that `after` was
// loaded from (unchanged since; `loaded` taken then) against `after` (after
// SyncAttachedImmos). None when the file cannot be read as a layout any more.
std::optional<std::string> ChangeReport(const std::filesystem::path& file, const LoadedOrder& loaded,
                                        const AnlageDoc& after);

}  // namespace nahtstein
