#include "support/host_dir.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>

#include "support/paths.h"
#include "support/text.h"
#include "testkit/env.h"
#include "testkit/links.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

namespace fs = std::filesystem;

#ifdef _WIN32
constexpr char kSep = '\\';
#else
constexpr char kSep = '/';
#endif

using test::SetEnv;

TEST(HostDirFromRegistryValueTest, CutsAfterTheLastBackslash) {
  EXPECT_EQ(HostDirFromRegistryValue("C:\\Host\\host.exe %1"), "C:\\Host\\");
  // A quoted program path: its folder, without the quote, whatever the arguments hold.
  EXPECT_EQ(HostDirFromRegistryValue("\"C:\\Programme\\UBEK\\ubek.exe\" \"%1\""), "C:\\Programme\\UBEK\\");
  EXPECT_EQ(HostDirFromRegistryValue("\"C:\\Programme\\UBEK\\ubek.exe\" \"D:\\Anlagen\\%1\""), "C:\\Programme\\UBEK\\");
  EXPECT_EQ(HostDirFromRegistryValue("\"ubek.exe\" \"C:\\%1\""), std::nullopt);
  EXPECT_EQ(HostDirFromRegistryValue("host.exe %1"), std::nullopt);
  EXPECT_EQ(HostDirFromRegistryValue(""), std::nullopt);
}

TEST(HostDirFromRegistryValueTest, ValueMustFitIn300BytesWithItsTerminator) {
  const std::string fits = "C:\\" + std::string(295, 'x');  // 299 bytes with the terminator
  EXPECT_EQ(HostDirFromRegistryValue(fits), "C:\\");
  EXPECT_EQ(HostDirFromRegistryValue(fits + "y"), std::nullopt);
  EXPECT_EQ(HostDirFromRegistryValue("C:\\" + std::string(1000, 'x')), std::nullopt);
}

// Keeps UBEK_DIR and the option as the test found them.
class HostInstallDirTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* env = std::getenv("UBEK_DIR")) savedEnv_ = env;
    if (const char* env = std::getenv("WINEPREFIX")) savedPrefix_ = env;
    SetEnv("UBEK_DIR", nullptr);
    // An empty Wine prefix: a UBEK installed in the user's own one must not count here.
    SetEnv("WINEPREFIX", prefix_.path().string().c_str());
    SetHostInstallDirOption(std::nullopt);
  }
  void TearDown() override {
    SetEnv("UBEK_DIR", savedEnv_ ? savedEnv_->c_str() : nullptr);
    SetEnv("WINEPREFIX", savedPrefix_ ? savedPrefix_->c_str() : nullptr);
    SetHostInstallDirOption(std::nullopt);
  }

  test::TempDir prefix_;

 private:
  std::optional<std::string> savedEnv_;
  std::optional<std::string> savedPrefix_;
};

TEST_F(HostInstallDirTest, OptionComesBeforeTheEnvironment) {
  SetEnv("UBEK_DIR", "/env/ubek");
  EXPECT_EQ(HostInstallDir(), std::string("/env/ubek") + kSep);
  SetHostInstallDirOption(std::string("/opt/ubek") + kSep);
  EXPECT_EQ(HostInstallDir(), std::string("/opt/ubek") + kSep);
  // An empty option counts as not given.
  SetHostInstallDirOption("");
  EXPECT_EQ(HostInstallDir(), std::string("/env/ubek") + kSep);
}

TEST_F(HostInstallDirTest, FoundDirectoryIsCachedAndAFailedLookupRetried) {
#ifndef _WIN32
  SetEnv("UBEK_DIR", "");
  EXPECT_EQ(HostInstallDir(), std::nullopt);
#endif
  SetEnv("UBEK_DIR", "/erst");
  EXPECT_EQ(HostInstallDir(), std::string("/erst") + kSep);
  SetEnv("UBEK_DIR", "/dann");
  EXPECT_EQ(HostInstallDir(), std::string("/erst") + kSep);
  SetHostInstallDirOption(std::nullopt);
  EXPECT_EQ(HostInstallDir(), std::string("/dann") + kSep);
}

TEST_F(HostInstallDirTest, UbekDirNamingNoFolderIsAnError) {
  EXPECT_EQ(HostDirEnvironmentError(), "");
  SetEnv("UBEK_DIR", Utf8FromPath(prefix_.path()).c_str());
  EXPECT_EQ(HostDirEnvironmentError(), "");
  const std::string missing = Utf8FromPath(prefix_ / "gibt-es-nicht");
  SetEnv("UBEK_DIR", missing.c_str());
  EXPECT_EQ(HostDirEnvironmentError(), "UBEK_DIR: \"" + missing + "\" ist kein Verzeichnis.");
  std::ofstream(prefix_ / "datei") << "x";
  SetEnv("UBEK_DIR", Utf8FromPath(prefix_ / "datei").c_str());
  EXPECT_NE(HostDirEnvironmentError(), "");
  SetEnv("UBEK_DIR", "");  // set but empty: not given
  EXPECT_EQ(HostDirEnvironmentError(), "");
}

TEST_F(HostInstallDirTest, HintFollowsAMessageOnlyWithoutTheFolder) {
#ifndef _WIN32
  SetEnv("UBEK_DIR", "");
  EXPECT_EQ(WithHostDirHint("Fehlt!\n"), "Fehlt!\n" + std::string(kHostDirHint) + "\n");
  EXPECT_EQ(WithHostDirHint("Fehlt!"), "Fehlt!\n" + std::string(kHostDirHint));
#endif
  SetHostInstallDirOption((prefix_ / "gibt-es-nicht").string());
  EXPECT_EQ(WithHostDirHint("Fehlt!\n"), "Fehlt!\n" + std::string(kHostDirHint) + "\n");
  SetHostInstallDirOption(prefix_.path().string());
  EXPECT_EQ(WithHostDirHint("Fehlt!\n"), "Fehlt!\n");
}

#ifndef _WIN32
// A Wine prefix as Wine leaves it: system.reg in its own file format (keys relative to
// HKEY_LOCAL_MACHINE, backslashes and quotes escaped), the drives as links in dosdevices.
class WinePrefixTest : public HostInstallDirTest {
 protected:
  void SetUp() override {
    HostInstallDirTest::SetUp();
    fs::create_directories(prefix_ / "drive_c" / "Programme" / reinterpret_cast<const char*>(u8"Eisenbahn Ü") / "UBEK");
    fs::create_directories(prefix_ / "dosdevices");
    fs::create_directory_symlink("../drive_c", prefix_ / "dosdevices" / "c:");
    fs::create_directory_symlink("/", prefix_ / "dosdevices" / "z:");
    host_ = fs::canonical(prefix_ / "drive_c" / "Programme" / reinterpret_cast<const char*>(u8"Eisenbahn Ü") / "UBEK")
                .string() +
            "/";
  }
  void WriteSystemReg(const std::string& keyAndValue) {
    std::ofstream(prefix_ / "system.reg", std::ios::binary)
        << "WINE REGISTRY Version 2\n;; All keys relative to \\\\Machine\n\n#arch=win64\n\n"
           "[Software\\\\Classes\\\\.anl] 1700000000\n#time=1da0000000000000\n@=\"UbekSimDoc\"\n\n"
        << keyAndValue << "\n";
  }
  std::string host_;
};

TEST_F(WinePrefixTest, FindsTheRegisteredFolderThroughTheDriveLinks) {
  struct Case {
    const char* what;
    std::string reg;
    bool found;
  };
  // "Eisenbahn \xdc" is how Wine writes a character outside ASCII.
  const std::string key = "[Software\\\\Classes\\\\UbekSimDoc\\\\shell\\\\open\\\\command] 1700000000\n#time=1\n";
  const std::string quoted = "@=\"\\\"C:\\\\PROGRAMME\\\\Eisenbahn \\xdc\\\\ubek\\\\Ubek.exe\\\" \\\"%1\\\"\"\n";
  const Case cases[] = {
      {"quoted program path, letters in another case", key + quoted, true},
      {"unquoted, key name in other case",
       "[SOFTWARE\\\\classes\\\\UbekSimDoc\\\\Shell\\\\Open\\\\Command] 1\n@=\"c:\\\\Programme\\\\Eisenbahn "
       "\\x00dc\\\\UBEK\\\\ubek.exe %1\"\n",
       true},
      {"32-bit view", "[Software\\\\Wow6432Node\\\\Classes\\\\UbekSimDoc\\\\shell\\\\open\\\\command] 1\n" + quoted,
       true},
      {"expandable value without a reference",
       key + "@=str(2):\"C:\\\\Programme\\\\Eisenbahn \\xdc\\\\UBEK\\\\u.exe\"\n", true},
      {"expandable value with a reference", key + "@=str(2):\"%ProgramFiles%\\\\UBEK\\\\u.exe\"\n", false},
      {"other value of the key", key + "\"Name\"=\"C:\\\\Programme\\\\Eisenbahn \\xdc\\\\UBEK\\\\u.exe\"\n", false},
      {"folder missing", key + "@=\"C:\\\\Programme\\\\Fehlt\\\\u.exe\"\n", false},
      {"drive without a link", key + "@=\"D:\\\\UBEK\\\\u.exe\"\n", false},
      {"no drive", key + "@=\"\\\\\\\\server\\\\UBEK\\\\u.exe\"\n", false},
      {"closing quote missing", key + "@=\"C:\\\\Programme\\\\Eisenbahn \\xdc\\\\UBEK\\\\u.exe\n", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    WriteSystemReg(c.reg);
    EXPECT_EQ(HostDirFromWinePrefix(prefix_.path()), c.found ? std::optional(host_) : std::nullopt);
  }
  // Found without any option or variable; the option and UBEK_DIR still come first.
  WriteSystemReg(key + quoted);
  SetHostInstallDirOption(std::nullopt);
  EXPECT_EQ(HostInstallDir(), host_);
  SetEnv("UBEK_DIR", "/env/ubek");
  SetHostInstallDirOption(std::nullopt);
  EXPECT_EQ(HostInstallDir(), "/env/ubek/");
  // The drive z: of a prefix is the root of the file system.
  WriteSystemReg(key + "@=\"Z:" + [&] {
    std::string p;
    for (char ch : host_) p += ch == '/' ? std::string("\\\\") : std::string(1, ch);
    return p;
  }() + "u.exe\"\n");
  EXPECT_EQ(HostDirFromWinePrefix(prefix_.path()), host_);
}
#endif

class HostFilesTest : public ::testing::Test {
 protected:
  void SetUp() override { host_ = dir_.path().string() + kSep; }

  fs::path Make(std::u8string_view relative, bool folder = false) {
    const fs::path p = dir_.path() / fs::path(relative);
    fs::create_directories(folder ? p : p.parent_path());
    if (!folder) std::ofstream(p) << "x";
    return p;
  }

  test::TempDir dir_;
  std::string host_;
};

TEST_F(HostFilesTest, ResolvesEachComponentIgnoringAsciiCase) {
  const fs::path lok = Make(u8"Rollmaterial/Datenblätter/Lok.txt");
  const fs::path modell = Make(u8"Modelle/Haus.mod");
  const fs::path bruecke = Make(u8"Bruecken/Bogen.mod");
  const std::string aeUpper = reinterpret_cast<const char*>(u8"DATENBLÄTTER");
  EXPECT_EQ(ResolveHostFile(host_, reinterpret_cast<const char*>(u8"ROLLMATERIAL/Datenblätter/LOK.txt")), lok);
  EXPECT_EQ(ResolveHostFile(host_, reinterpret_cast<const char*>(u8"rollmaterial\\Datenblätter\\lok.TXT")), lok);
  EXPECT_EQ(ResolveHostFile(host_, reinterpret_cast<const char*>(u8"Rollmaterial//Datenblätter\\\\Lok.txt")), lok);
  EXPECT_EQ(ResolveHostFile(host_, "modelle\\HAUS.MOD"), modell);
  EXPECT_EQ(ResolveHostFile(host_, "rollMATERIAL"), dir_.path() / "Rollmaterial");
  // Placed-model names reach neighbouring folders through "..".
  const std::optional<fs::path> viaParent = ResolveHostFile(host_, "Modelle\\..\\bruecken\\bogen.mod");
  ASSERT_TRUE(viaParent);
  EXPECT_TRUE(fs::equivalent(*viaParent, bruecke));

  // Letters fold as on a Windows file system, the Windows-1252 ones included.
  EXPECT_EQ(ResolveHostFile(host_, "Rollmaterial/" + aeUpper + "/Lok.txt"), lok);
  EXPECT_EQ(ResolveHostFile(host_, reinterpret_cast<const char*>(u8"Rollmaterial/Datenblätter/Fehlt.txt")),
            std::nullopt);
  EXPECT_EQ(ResolveHostFile(host_, reinterpret_cast<const char*>(u8"Rollmaterial/Datenblätter/Lok.txt/x")),
            std::nullopt);
  EXPECT_EQ(ResolveHostFile(host_ + "fehlt" + kSep, "Modelle"), std::nullopt);
  // A drive in the name must not lead out of the host directory.
  EXPECT_EQ(ResolveHostFile(host_, "C:\\Windows"), std::nullopt);
}

TEST(FoldFileNameCaseTest, FoldsAsciiAndWindows1252Letters) {
  const auto u8 = [](const char8_t* t) { return std::string(reinterpret_cast<const char*>(t)); };
  EXPECT_EQ(FoldFileNameCase(u8(u8"DATENBLÄTTER ÖÜ ŠŒŽŸ ÀÞ")), u8(u8"datenblätter öü šœžÿ àþ"));
  // The multiplication sign, sharp s and letters outside Windows-1252 stay.
  EXPECT_EQ(FoldFileNameCase(u8(u8"×ß ΣЖ")), u8(u8"×ß ΣЖ"));
  // Bytes that are not UTF-8 pass through.
  EXPECT_EQ(FoldFileNameCase("A\xC4\xFF"), "a\xC4\xFF");
}

// Names from a layout that try to leave the host folder are missing files.
TEST_F(HostFilesTest, NamesThatLeaveTheHostFolderAreMissing) {
  test::TempDir outsideDir;
  const fs::path evil = outsideDir.path() / "evil.txt";
  std::ofstream(evil) << "x";
  Make(u8"Rollmaterial/Datenblätter/Lok.txt");
  const std::string up = "../" + outsideDir.path().filename().string() + "/evil.txt";
  const std::string sheets = reinterpret_cast<const char*>(u8"Rollmaterial/Datenblätter/");
  const std::string cases[] = {
      sheets + "../../" + up,
      sheets + "..\\..\\..\\" + outsideDir.path().filename().string() + "\\evil.txt",
      up,
      sheets + std::string("Lok.txt\0.dll", 12),
      sheets + "../../../../../../../../etc/passwd" + std::string(1, '\0') + ".txt",
      "/etc/passwd",
      "\\Rollmaterial",
      "\\\\server\\share\\Rollmaterial",  // UNC
      "//server/share/Rollmaterial",
      "\\\\?\\C:\\Windows",
      "C:\\Windows",
      "Rollmaterial/...",
      "Rollmaterial/Lok.txt:stream",
      "Rollmaterial/NUL.txt",
      "Rollmaterial/com1.dll",
      "Rollmaterial/Con .txt",
      "LPT9",
  };
  // Names that only begin like a device are files; a device name is refused even where a
  // file of that name exists.
  for (const char8_t* name : {u8"Rollmaterial/Console.txt", u8"Rollmaterial/COM10.txt"}) Make(name);
#ifndef _WIN32
  for (const char8_t* name : {u8"Rollmaterial/NUL.txt", u8"Rollmaterial/com1.dll"}) Make(name);
#endif
  for (const std::string& name : cases) EXPECT_EQ(ResolveHostFile(host_, name), std::nullopt) << name;
  EXPECT_TRUE(ResolveHostFile(host_, "Rollmaterial/console.txt"));
  EXPECT_TRUE(ResolveHostFile(host_, "Rollmaterial/com10.txt"));
  // Inside the host folder ".." stays allowed.
  EXPECT_TRUE(ResolveHostFile(host_, sheets + "../Datenblätter/./Lok.txt"));
}

// On Windows the links are reparse points, which the C runtime does not follow; under
// Wine they are links of the file system below it.
TEST_F(HostFilesTest, LinksLeadingOutOfTheHostFolderAreMissing) {
  test::TempDir outsideDir, linkDir;
  test::Symlinks links;
  std::ofstream(outsideDir.path() / "evil.txt") << "x";
  const fs::path sheets = Make(u8"Rollmaterial/Datenblätter", true);
  if (!links.Make(outsideDir.path() / "evil.txt", sheets / "Evil.txt")) GTEST_SKIP() << "no links here";
  ASSERT_TRUE(links.Make(outsideDir.path(), dir_.path() / "Aussen"));
  const fs::path inner = Make(u8"Rollmaterial/Datenblätter/Lok.txt");
  ASSERT_TRUE(links.Make(inner, sheets / "Zweit.txt"));
  EXPECT_EQ(ResolveHostFile(host_, reinterpret_cast<const char*>(u8"Rollmaterial/Datenblätter/evil.txt")),
            std::nullopt);
  EXPECT_EQ(ResolveHostFile(host_, "aussen/evil.txt"), std::nullopt);
  // A link that stays inside is followed.
  EXPECT_EQ(ResolveHostFile(host_, reinterpret_cast<const char*>(u8"Rollmaterial/Datenblätter/zweit.txt")),
            sheets / "Zweit.txt");
  EXPECT_EQ(ResolveHostFile(host_, "aussen"), std::nullopt);
  // The host folder itself may be reached through a link.
  ASSERT_TRUE(links.Make(dir_.path(), linkDir.path() / "ubek"));
  EXPECT_TRUE(ResolveHostFile(Utf8FromPath(linkDir.path() / "ubek") + kSep, "Rollmaterial"));

  // A listing shows what the resolver gives: the style file that leads out is left out.
  Make(u8"Gleise/Gleis1.ini");
  ASSERT_TRUE(links.Make(outsideDir.path() / "evil.txt", dir_.path() / "Gleise" / "Gleis2.ini"));
  ASSERT_TRUE(links.Make(dir_.path() / "Gleise" / "Gleis1.ini", dir_.path() / "Gleise" / "Gleis3.ini"));
  EXPECT_EQ(ListHostFiles(host_, "gleise", "gleis*.ini"),
            (std::vector<fs::path>{dir_.path() / "Gleise" / "Gleis1.ini", dir_.path() / "Gleise" / "Gleis3.ini"}));
}

#ifndef _WIN32
TEST_F(HostFilesTest, ExactNameWinsOverOtherCaseVariants) {
  const fs::path lower = Make(u8"Gleise/gleis1.ini");
  const fs::path upper = Make(u8"Gleise/GLEIS1.INI");
  for (const char8_t* name :
       {u8"Gleise/Gleis1.Ini", u8"Gleise/gLeis1.ini", u8"Gleise/GleIs1.inI", u8"Gleise/GLEIS1.ini"})
    Make(name);
  EXPECT_EQ(ResolveHostFile(host_, "Gleise/gleis1.ini"), lower);
  // Without an exact match the choice does not depend on the directory order.
  EXPECT_EQ(ResolveHostFile(host_, "Gleise/gLEIS1.ini"), upper);
}
#endif

TEST_F(HostFilesTest, SeesChangesOfAFolderItSearchedBefore) {
  const fs::path folder = dir_.path() / "Datenblaetter";
  const fs::path lok = Make(u8"Datenblaetter/Lok.txt");
  // Old enough for a kept listing to count (Linux; on Windows the file system finds each
  // name itself, and the C runtime cannot set the time of a folder).
  const auto backdate = [&] {
#ifndef _WIN32
    fs::last_write_time(folder, fs::file_time_type::clock::now() - std::chrono::hours(1));
#endif
  };
  backdate();
  EXPECT_EQ(ResolveHostFile(host_, "datenblaetter/LOK.TXT"), lok);
  EXPECT_EQ(ResolveHostFile(host_, "datenblaetter/zug.txt"), std::nullopt);
  const fs::path zug = Make(u8"Datenblaetter/Zug.txt");
  EXPECT_EQ(ResolveHostFile(host_, "datenblaetter/zug.txt"), zug);
  fs::remove(lok);
  backdate();
  EXPECT_EQ(ResolveHostFile(host_, "datenblaetter/LOK.TXT"), std::nullopt);
  EXPECT_EQ(ResolveHostFile(host_, "datenblaetter/ZUG.txt"), zug);
}

TEST_F(HostFilesTest, ListsMatchingFilesSortedByName) {
  Make(u8"Gleise/Gleis1.ini");
  Make(u8"Gleise/gleis12.INI");
  Make(u8"Gleise/Gleisbau.ini");
  Make(u8"Gleise/Gleis2.txt");
  Make(u8"Gleise/agleis3.ini");
  Make(u8"Gleise/gleis9.ini", true);  // a folder
  const fs::path gleise = dir_.path() / "Gleise";
  EXPECT_EQ(ListHostFiles(host_, "gleise", "gleis*.ini"),
            (std::vector<fs::path>{gleise / "Gleis1.ini", gleise / "Gleisbau.ini", gleise / "gleis12.INI"}));

  Make(u8"Prellbock/PB2.mod");
  Make(u8"Prellbock/pb1.MOD");
  Make(u8"Prellbock/pb3.mode");
  Make(u8"Prellbock/.mod");
  const fs::path pb = dir_.path() / "Prellbock";
  EXPECT_EQ(ListHostFiles(host_, "PRELLBOCK", "*.mod"),
            (std::vector<fs::path>{pb / ".mod", pb / "PB2.mod", pb / "pb1.MOD"}));

  // Prefix and suffix must not overlap.
  Make(u8"Test/aba");
  EXPECT_TRUE(ListHostFiles(host_, "Test", "ab*ba").empty());
  EXPECT_EQ(ListHostFiles(host_, "Test", "ABA"), (std::vector<fs::path>{dir_.path() / "Test" / "aba"}));
  EXPECT_TRUE(ListHostFiles(host_, "Fehlt", "*.mod").empty());
}

}  // namespace
}  // namespace nahtstein
