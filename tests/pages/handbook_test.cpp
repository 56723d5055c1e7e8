/*
 * Checks how the handbook is found and opened, using real files in temporary folders. FindHandbook
 * starts from the program's folder and prefers a handbook beside the program to one in the shared
 * doc folder. OpenHandbook hands the file to a callback and reports a failure as a warning. The
 * callback here just records the paths it gets, so no browser starts.
 */
#include "pages/handbook.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testkit/recording_messages.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

namespace fs = std::filesystem;

// Creates missing parent folders, so the path "handbuch/handbuch.html/x" makes handbuch.html a
// folder, which one row of the table relies on.
void Touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "<html></html>";
}

// Where each kind of installation puts the program and the handbook, relative to one folder.
TEST(Handbook, FoundBesideTheProgramOrInTheSharedDocFolder) {
  struct Case {
    const char* what;
    std::vector<const char*> files;
    const char* programDir;
    const char* expected;  // null: none
  };
  const Case cases[] = {
      {"zip, installer, build folder", {"handbuch/handbuch.html"}, ".", "handbuch/handbuch.html"},
      {"Debian package",
       {"usr/share/doc/nahtstein/handbuch/handbuch.html"},
       "usr/bin",
       "usr/share/doc/nahtstein/handbuch/handbuch.html"},
      {"beside the program wins",
       {"usr/bin/handbuch/handbuch.html", "usr/share/doc/nahtstein/handbuch/handbuch.html"},
       "usr/bin",
       "usr/bin/handbuch/handbuch.html"},
      {"a folder of that name is no handbook", {"handbuch/handbuch.html/x"}, ".", nullptr},
      {"another package's doc folder", {"usr/share/doc/other/handbuch/handbuch.html"}, "usr/bin", nullptr},
      {"nothing", {}, ".", nullptr},
  };
  for (const Case& c : cases) {
    test::TempDir dir;
    for (const char* f : c.files) Touch(dir.path() / f);
    // Needed for rows whose files lie elsewhere: the Debian row puts nothing into usr/bin.
    fs::create_directories(dir.path() / c.programDir);
    const std::optional<fs::path> found = FindHandbook(dir.path() / c.programDir);
    if (c.expected == nullptr) {
      // The streamed text is evaluated on failure alone, so an empty result is not dereferenced
      // here.
      EXPECT_FALSE(found) << c.what << ": " << found->string();
    } else {
      ASSERT_TRUE(found) << c.what;
      // equivalent asks whether both paths lead to the same file, so a result spelt with "." or
      // ".." still counts.
      EXPECT_TRUE(fs::equivalent(*found, dir.path() / c.expected)) << c.what << ": " << found->string();
    }
  }
}

TEST(Handbook, OpensTheFileOrSaysWhatIsMissing) {
  test::TempDir dir;
  const fs::path program = dir.path() / "Programme" / "Nahtstein";
  fs::create_directories(program);
  std::vector<fs::path> opened;
  bool opens = true;
  // Both variables are captured by reference: setting opens to false further down changes what
  // this same callback returns.
  const auto open = [&](const fs::path& p) {
    opened.push_back(p);
    return opens;
  };

  test::RecordingMessages missing;
  EXPECT_FALSE(OpenHandbook(program, missing, open));
  EXPECT_TRUE(opened.empty());
  EXPECT_EQ(missing.Warnings(),
            std::vector<std::string>{"Das Handbuch wurde nicht gefunden: " +
                                     (program / "handbuch" / "handbuch.html").string() + " fehlt.\n"});

  Touch(program / "handbuch" / "handbuch.html");
  test::RecordingMessages found;
  EXPECT_TRUE(OpenHandbook(program, found, open));
  EXPECT_EQ(opened, std::vector<fs::path>{program / "handbuch" / "handbuch.html"});
  EXPECT_TRUE(found.all.empty());

  opens = false;
  test::RecordingMessages failed;
  EXPECT_FALSE(OpenHandbook(program, failed, open));
  ASSERT_EQ(failed.Warnings().size(), 1u);
  EXPECT_EQ(failed.Warnings()[0], "Das Handbuch " + (program / "handbuch" / "handbuch.html").string() +
                                      " konnte nicht geöffnet werden. Bitte die Datei in einem Browser öffnen.\n");
}

}  // namespace
}  // namespace nahtstein
