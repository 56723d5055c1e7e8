/*
 * Adds the options that fill a MarkerDialogFields: the mode is given as a word and stored as a
 * list index, while start and end are checked as whole numbers but stay text. CLI11 writes into
 * fields during parsing, so the caller must keep it alive until then.
 */
#include "cli/marker_options.h"

#include <map>
#include <string>

#include "cli/commands.h"

namespace nahtstein::cli {

void AddMarkerOptions(CLI::App& sub, MarkerDialogFields& fields) {
  // The list's items in index order.
  static const std::map<std::string, int> kModes = {
      {"aus-anlage", 0}, {"nur-ein-gleis", 1}, {"vorwaerts", 2}, {"rueckwaerts", 3}};
  // The transformer turns "vorwaerts" into 2 and refuses a word missing from the map;
  // GermanParseError reads the allowed words out of its error.
  sub.add_option("--marker", fields.index,
                 "Marker definieren: \"aus Anlage\" (Vorgabe), \"nur ein Gleis\", \"+ (vorwärts)\", "
                 "\"-  (rückwärts)\"")
      ->transform(CLI::CheckedTransformer(kModes))
      ->option_text("aus-anlage|nur-ein-gleis|vorwaerts|rueckwaerts");
  NumberOption(
      sub.add_option("--start", fields.startText, "Marker definieren \"Start:\" (Gleisnummer)")->option_text("T"),
      NumberField::kWhole);
  NumberOption(sub.add_option("--ende", fields.endText, "Marker definieren \"Ende:\" (Gleisnummer)")->option_text("T"),
               NumberField::kWhole);
}

}  // namespace nahtstein::cli
