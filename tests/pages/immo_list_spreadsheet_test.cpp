// The Immobilien list through a real spreadsheet: LibreOffice Calc in a German locale opens
// the exported list and saves it again, as a user would who edits it there, and the list
// it wrote reads back into the same layout bytes. Runs where LibreOffice is installed
// (Debian: libreoffice-calc-nogui).
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "pages/immo_page.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/same_bytes.h"
#include "testkit/shell_quote.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

namespace fs = std::filesystem;

#ifndef _WIN32
std::vector<uint8_t> Layout() {
  test::LayoutSpec s;
  const double w = 33.33 * 0.017453292519943295;
  s.immos = {
      test::MakeImmo(7, "Haus;Nord", {567, -5, -100}, {0, -1, 0}),
      test::MakeImmo(2, "Ein \"Haus\"", {123456, 250, 150},
                     {static_cast<float>(std::cos(w)), static_cast<float>(std::sin(w)), 0}),
      test::MakeImmo(3, "Geb\xE4ude\\M\xFChle", {-1, 0, 0}),
      test::MakeImmo(12,
                     "Stadt,Haus Stra\xDF"
                     "e",
                     {-99999, 42, -250}, {-1, 0, 0}),
      test::MakeImmo(5, "Natur\\Baum", {4300, 2550, 0}),
  };
  s.immos[0].length = 1000;
  s.immos[0].width = 250;
  return test::BuildLayout(s);
}

// soffice on the search path, or empty.
std::string Soffice() {
  return std::system("command -v soffice >/dev/null 2>&1") == 0 ? std::string("soffice") : std::string();
}

// LibreOffice's CSV filter options: separator, text delimiter ("), character set, first
// line 1, no column formats, language German (Germany); the rest as Calc's dialogs
// preset them (saving: cell contents as shown, text quoted only where needed).
std::string FilterOptions(char separator, const char* charset) {
  return std::to_string(static_cast<int>(separator)) + ",34," + charset + ",1,,1031";
}

#endif

TEST(ImmoListSpreadsheet, ListSavedByLibreOfficeReadsBackToTheSameLayout) {
#ifdef _WIN32
  GTEST_SKIP() << "LibreOffice is run on Linux only";
#else
  const std::string soffice = Soffice();
  if (soffice.empty()) GTEST_SKIP() << "soffice not found (Debian package libreoffice-calc-nogui)";
  test::TempDir dir;
  const fs::path layout = dir / "anlage.anl";
  const std::vector<uint8_t> original = Layout();
  test::RecordingMessages msgs;
  struct Case {
    const char* list;  // what the export writes (its extension chooses the separator)
    char separator;
    const char* charsetIn;   // how the user opens it: Windows-1252 (1)
    const char* charsetOut;  // how Calc saves it: Windows-1252 (1) or UTF-8 (76)
  };
  const Case cases[] = {
      {"liste.txt", '\t', "1", "1"},
      {"liste.csv", ';', "1", "1"},
      {"liste-utf8.csv", ';', "1", "76"},
      {"liste-utf8.txt", '\t', "1", "76"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.list);
    test::WriteBytes(layout, original);
    const fs::path exported = dir / c.list;
    ASSERT_TRUE(ExportImmoListPage(
        layout.string(), [&](const std::string&) { return std::optional<std::string>(exported.string()); }, msgs));
    // Calc reads text lists only by the name ".csv".
    const fs::path in = dir / (exported.stem().string() + "-ein.csv"), out = dir / "calc";
    fs::copy_file(exported, in, fs::copy_options::overwrite_existing);
    const std::string command =
        "LC_ALL=de_DE.UTF-8 LANG=de_DE.UTF-8 " + soffice + " --headless --norestore --nologo " +
        test::ShellQuote("-env:UserInstallation=file://" + (dir / "profil").string()) + " " +
        test::ShellQuote("--infilter=CSV:" + FilterOptions(c.separator, c.charsetIn)) + " --convert-to " +
        test::ShellQuote("csv:Text - txt - csv (StarCalc):" + FilterOptions(c.separator, c.charsetOut)) + " --outdir " +
        test::ShellQuote(out.string()) + " " + test::ShellQuote(in.string()) + " >" +
        test::ShellQuote((dir / "soffice.log").string()) + " 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0) << command;
    const fs::path saved = out / in.filename();
    ASSERT_TRUE(fs::exists(saved)) << command;
    const std::vector<uint8_t> savedBytes = test::ReadBytes(saved);
    const std::string savedText(savedBytes.begin(), savedBytes.end());
    // Calc wrote the list its own way: numbers as shown ("0", "-90"), the name with ";"
    // unquoted in the tab list.
    const std::vector<uint8_t> exportedBytes = test::ReadBytes(exported);
    EXPECT_NE(savedText, std::string(exportedBytes.begin(), exportedBytes.end()));
    if (c.separator == '\t') {
      EXPECT_NE(savedText.find("\tHaus;Nord\t"), std::string::npos) << savedText;
    }

    ASSERT_TRUE(ImportImmoListPage(
        layout.string(), [&](const std::string&) { return std::optional<std::string>(saved.string()); }, msgs))
        << savedText;
    EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original)) << savedText;
  }
  EXPECT_EQ(msgs.Warnings(), std::vector<std::string>{});
#endif
}

}  // namespace
}  // namespace nahtstein
