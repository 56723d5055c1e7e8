/*
 * Puts CLI11's help and usage errors into German. GermanFormatter lets the library build most of
 * the help text and then exchanges the English parts, while GermanParseError chooses by the type
 * of the exception and then takes the names and values out of its English message. UseGermanTexts
 * installs both on the app. Headings and errors are recognised by the library's exact wording, so
 * an update of CLI11 can bring English back: an unknown heading stays as it is, and most unknown
 * errors end up behind "Falscher Aufruf:".
 */
#include "cli/german_texts.h"

#include <memory>
#include <string_view>

#include <fmt/format.h>
#include <fmt/ranges.h>

namespace nahtstein::cli {

namespace {

// The parser's group names, which it prints as headings.
class GermanFormatter : public CLI::Formatter {
 public:
  // Exchanges just the default heading; the groups that the commands name themselves are German
  // already.
  std::string make_group(std::string group, bool is_positional, std::vector<const CLI::Option*> opts) const override {
    if (group == "Options") group = "Optionen";
    return CLI::Formatter::make_group(std::move(group), is_positional, std::move(opts));
  }
  // An option group is headed by its name ("Operation:"), its rule in German below it.
  std::string make_expanded(const CLI::App* sub) const override {
    std::string out = CLI::Formatter::make_expanded(sub);
    // An option group is an app without a name, and the library heads it with a bracketed display
    // name: "[Option Group: Operation]" becomes "Operation:". The replacement is made only if the
    // text really starts with that name.
    if (sub->get_name().empty()) {
      const std::string english = sub->get_display_name(true);
      if (out.starts_with(english)) out.replace(0, english.size(), sub->get_group() + ":");
    }
    return out;
  }
  // Builds the description without calling the base class, which would add the rule in English. A
  // maximum of 0 stands for no upper limit: (0, 1) gives "höchstens eine", (1, 1) "genau eine",
  // (1, 0) "mindestens eine", and (0, 0) adds nothing.
  std::string make_description(const CLI::App* app) const override {
    std::string desc = app->get_description();
    const size_t min = app->get_require_option_min();
    const size_t max = app->get_require_option_max();
    const auto count = [](size_t n) { return n == 1 ? std::string("eine") : std::to_string(n); };
    // Equal limits have to be tested first, or (1, 1) would read "1 bis 1".
    if (min > 0 && max == min)
      desc += fmt::format("\n[genau {} der folgenden Optionen]", count(min));
    else if (max > 0 && min > 0)
      desc += fmt::format("\n[{} bis {} der folgenden Optionen]", min, max);
    else if (max > 0)
      desc += fmt::format("\n[höchstens {} der folgenden Optionen]", count(max));
    else if (min > 0)
      desc += fmt::format("\n[mindestens {} der folgenden Optionen]", count(min));
    return desc.empty() ? std::string() : desc + "\n";
  }
  // The positional argument is named in the usage line; it takes no type or "required" mark.
  std::string make_option_opts(const CLI::Option* opt) const override {
    if (opt->get_positional()) return {};
    return CLI::Formatter::make_option_opts(opt);
  }
  std::string make_subcommands(const CLI::App* app, CLI::AppFormatMode mode) const override {
    std::string out = CLI::Formatter::make_subcommands(app, mode);
    // The line breaks belong to the pattern, so that the word inside a description is not touched.
    constexpr std::string_view kHeading = "\nSubcommands:\n";
    if (const size_t at = out.find(kHeading); at != std::string::npos) out.replace(at, kHeading.size(), "\nBefehle:\n");
    return out;
  }
};

// Leaves text as it was when the prefix does not match, so several prefixes can be tried one after
// the other.
bool Consume(std::string_view& text, std::string_view prefix) {
  if (!text.starts_with(prefix)) return false;
  text.remove_prefix(prefix.size());
  return true;
}

// "NAME: rest" split at the first ": "; none when there is none.
bool SplitName(std::string_view text, std::string_view& name, std::string_view& rest) {
  // "--masse: 1 required TEXT missing" gives the name "--masse" and the rest "1 required TEXT
  // missing". Both are views into text, and they stay unchanged when there is no ": ".
  const size_t colon = text.find(": ");
  if (colon == std::string_view::npos) return false;
  name = text.substr(0, colon);
  rest = text.substr(colon + 2);
  return true;
}

}  // namespace

std::string GermanParseError(const CLI::Error& e) {
  // A view into the exception's own text, valid while e lives; the sentences returned are copies.
  // A branch whose patterns all fail runs on to the last return, except for validation errors,
  // which are passed through.
  std::string_view what = e.what();
  std::string_view name, rest;
  if (dynamic_cast<const CLI::RequiredError*>(&e)) {
    if (what == "A subcommand is required") return "Ein Befehl fehlt.";
    if (what.ends_with(" is required")) {
      what.remove_suffix(std::string_view(" is required").size());
      return fmt::format("{} fehlt.", what);
    }
  } else if (dynamic_cast<const CLI::ExtrasError*>(&e)) {
    // A single leftover is judged by its first character: with a dash it counts as an unknown
    // option, otherwise as one argument too many.
    if (Consume(what, "The following argument was not expected: "))
      return (what.starts_with('-') ? "Unbekannte Option: " : "Überzähliges Argument: ") + std::string(what);
    if (Consume(what, "The following arguments were not expected: "))
      return fmt::format("Unbekannte oder überzählige Argumente: {}", what);
  } else if (dynamic_cast<const CLI::ArgumentMismatch*>(&e)) {
    if (SplitName(what, name, rest) && rest.ends_with(" missing")) return fmt::format("{} braucht einen Wert.", name);
    if (SplitName(what, name, rest) && rest.starts_with("At Most ")) return fmt::format("{}: zu viele Werte.", name);
    if (SplitName(what, name, rest) && rest.starts_with("At least ")) return fmt::format("{}: zu wenige Werte.", name);
    if (what.ends_with(" was given a disallowed flag override"))
      return fmt::format("{} nimmt keinen Wert.", what.substr(0, what.find(' ')));
    if (Consume(what, "Expected exactly ") || Consume(what, "Expected at least ")) {
      // From "2 arguments to --x, got 3", to is 1 and got is 18. The name starts at 1 + 14, the
      // length of " arguments to ", and has 18 - 1 - 14 = 3 characters: "--x". Searching for ",
      // got " from the end finds the library's own words even if the name contained the same text.
      const size_t to = what.find(" arguments to ");
      const size_t got = what.rfind(", got ");
      if (to != std::string_view::npos && got != std::string_view::npos && got > to)
        return fmt::format("{}: falsche Zahl von Werten.", what.substr(to + 14, got - to - 14));
    }
  } else if (dynamic_cast<const CLI::ConversionError*>(&e)) {
    if (Consume(what, "Could not convert: ")) {
      // Splits at the first " = ", so a value that contains " = " itself stays whole; the 3 skips
      // the separator.
      const size_t eq = what.find(" = ");
      if (eq != std::string_view::npos)
        return fmt::format("{}: \"{}\" ist kein gültiger Wert.", what.substr(0, eq), what.substr(eq + 3));
    }
    if (Consume(what, "The value ")) {
      // The value stands before the phrase and the option's name after it; 29 is the length of the
      // phrase.
      const size_t for_ = what.find(" is not an allowed value for ");
      if (for_ != std::string_view::npos)
        return fmt::format("{}: \"{}\" ist kein erlaubter Wert.", what.substr(for_ + 29), what.substr(0, for_));
    }
    if (SplitName(what, name, rest)) {
      if (rest == "too many inputs for a flag") return fmt::format("{} ist ein Schalter und nimmt keinen Wert.", name);
      if (rest == "Should be true/false or a number")
        return fmt::format("{}: erwartet wird true/false oder eine Zahl.", name);
    }
  } else if (dynamic_cast<const CLI::ValidationError*>(&e)) {
    // The checks of a list of words: "Check x value in {a->0,b->1} OR {0,1} FAILED".
    if (SplitName(what, name, rest) && Consume(rest, "Check ")) {
      const size_t in = rest.find(" value in {");
      if (in != std::string_view::npos) {
        std::string words;
        // Collects the allowed words from the first pair of braces. For "{a->0,b->1}" the first
        // round ends at the comma, cuts "a->0" to "a" and goes on behind the comma; the second
        // takes "b" and stops on the "}". The result is "a, b", and the list of numbers after "OR"
        // is not read. Without a closing brace, at is set to the end of the text and the loop
        // still ends.
        for (size_t at = rest.find('{') + 1; at < rest.size() && rest[at] != '}';) {
          const size_t end = rest.find_first_of(",}", at);
          std::string_view word = rest.substr(at, end - at);
          word = word.substr(0, word.find("->"));
          words += (words.empty() ? "" : ", ") + std::string(word);
          at = end == std::string_view::npos ? rest.size() : end + (rest[end] == ',' ? 1 : 0);
        }
        return fmt::format("{}: \"{}\" ist nicht erlaubt (erlaubt: {}).", name, rest.substr(0, in), words);
      }
    }
    return std::string(what);  // our own checks speak German already
  } else if (dynamic_cast<const CLI::RequiresError*>(&e)) {
    // " requires " has 10 characters, as has " excludes " below, hence the same offset for the
    // second name.
    const size_t at = what.find(" requires ");
    if (at != std::string_view::npos)
      return fmt::format("{} geht nur zusammen mit {}.", what.substr(0, at), what.substr(at + 10));
  } else if (dynamic_cast<const CLI::ExcludesError*>(&e)) {
    const size_t at = what.find(" excludes ");
    if (at != std::string_view::npos)
      return fmt::format("{} und {} gehen nicht zusammen.", what.substr(0, at), what.substr(at + 10));
  }
  return fmt::format("Falscher Aufruf: {}", what);
}

// The labels replace single words that the formatter inserts, such as the placeholders for value
// types; whole sentences are handled by GermanFormatter and GermanParseError.
void UseGermanTexts(CLI::App& app) {
  auto formatter = std::make_shared<GermanFormatter>();
  formatter->label("Usage", "Aufruf");
  formatter->label("OPTIONS", "OPTIONEN");
  formatter->label("SUBCOMMAND", "BEFEHL");
  formatter->label("SUBCOMMANDS", "BEFEHLE");
  formatter->label("Positionals", "Argumente");
  formatter->label("REQUIRED", "PFLICHT");
  formatter->label("TEXT", "TEXT");
  formatter->label("INT", "ZAHL");
  formatter->label("UINT", "ZAHL");
  formatter->label("FLOAT", "ZAHL");
  formatter->label("Env", "Umgebung");
  formatter->label("Needs", "braucht");
  formatter->label("Excludes", "nicht mit");
  app.formatter(formatter);
  app.set_help_flag("-h,--help", "zeigt diese Hilfe und endet");
  // Called by app.exit in main, which prints the returned text; each sentence ends with its own
  // newline.
  app.failure_message([](const CLI::App* failed, const CLI::Error& e) {
    std::string text = GermanParseError(e) + "\n";
    // A misspelt command is left over as an argument while the command is missing.
    const std::vector<std::string> left = failed->remaining();
    if (dynamic_cast<const CLI::RequiredError*>(&e) && std::string_view(e.what()) == "A subcommand is required" &&
        !left.empty() && !left.front().starts_with('-'))
      text = fmt::format("Unbekannter Befehl: {}\n", left.front());
    // The parser names several extra arguments in reverse order; the leftovers are in order.
    const std::vector<std::string> extras = failed->remaining(true);
    // From two leftovers on, this text replaces the one from GermanParseError. A single one keeps
    // that function's wording, which tells an option from an argument.
    if (dynamic_cast<const CLI::ExtrasError*>(&e) && extras.size() > 1)
      text = fmt::format("Unbekannte oder überzählige Argumente: {}\n", fmt::join(extras, " "));
    // The pointer is null for an app without a help flag, and the hint is then left out. For the
    // main app it reads "Mehr dazu: nahtstein --help".
    if (const CLI::Option* help = failed->get_help_ptr())
      text += fmt::format("Mehr dazu: {} {}\n", failed->get_name(), help->get_name());
    return text;
  });
}

}  // namespace nahtstein::cli
