/*
 * Builds the command line parser's errors directly, without running the command, and compares the
 * German sentence made from each. The table covers both fixed sentences and ones that reuse parts
 * of the English text: from a failed check of allowed values it keeps the rejected word and the
 * names, and drops the numbers after the arrows.
 */
#include "cli/german_texts.h"

#include <gtest/gtest.h>

#include <memory>

namespace nahtstein::cli {
namespace {

// Any of the parser's errors, kept with its own type.
struct AnyError {
  // The object is created with its real type and held through a pointer to the base class. Storing
  // a CLI::Error by value would cut off the derived type, which a table of mixed errors has to
  // preserve.
  template <class E>
  AnyError(E e) : error(std::make_shared<E>(std::move(e))) {}  // NOLINT: converts on purpose
  std::shared_ptr<const CLI::Error> error;
};

// The parser's errors as it builds them, and what the user reads instead.
TEST(GermanParseError, TranslatesTheParsersErrors) {
  struct Case {
    AnyError error;
    const char* german;
  };
  const Case cases[] = {
      {CLI::RequiredError::Subcommand(1), "Ein Befehl fehlt."},
      {CLI::RequiredError("ANLAGE"), "ANLAGE fehlt."},
      {CLI::ExtrasError(std::vector<std::string>{"--bogus"}), "Unbekannte Option: --bogus"},
      {CLI::ExtrasError(std::vector<std::string>{"b.anl"}), "Überzähliges Argument: b.anl"},
      {CLI::ArgumentMismatch::TypedAtLeast("--x", 1, "TEXT"), "--x braucht einen Wert."},
      {CLI::ArgumentMismatch::AtMost("--x", 1, 2), "--x: zu viele Werte."},
      {CLI::ArgumentMismatch("--start", 1, 0), "--start: falsche Zahl von Werten."},
      {CLI::ConversionError("--gleise", std::vector<std::string>{"ja"}), "--gleise: \"ja\" ist kein gültiger Wert."},
      {CLI::ConversionError::TooManyInputsFlag("--gleise"), "--gleise ist ein Schalter und nimmt keinen Wert."},
      {CLI::ValidationError("--marker-aktion", "Check weg value in {beibehalten->0,loeschen->1} OR {0,1} FAILED"),
       "--marker-aktion: \"weg\" ist nicht erlaubt (erlaubt: beibehalten, loeschen)."},
      {CLI::ValidationError("--x", "\"--y\" ist eine Option, kein Wert"), "--x: \"--y\" ist eine Option, kein Wert"},
      {CLI::RequiresError("--ende", "--start"), "--ende geht nur zusammen mit --start."},
      {CLI::ExcludesError("--a", "--b"), "--a und --b gehen nicht zusammen."},
      {CLI::HorribleError("sonst etwas"), "Falscher Aufruf: sonst etwas"},
  };
  // On a mismatch the parser's own English text is printed, which tells which row failed.
  for (const Case& c : cases) EXPECT_EQ(GermanParseError(*c.error.error), c.german) << c.error.error->what();
}

}  // namespace
}  // namespace nahtstein::cli
