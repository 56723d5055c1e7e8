// What only Windows has: the registry entry of the host, Unicode file names through the
// wide APIs, the read-only attribute, and a layout that another program holds open. The
// registry cases write the host's key with the system's own reg.exe; the tests run under
// Wine in a prefix of their own (on a real Windows they need the right to write the key).
#include <gtest/gtest.h>

#ifdef _WIN32

#include "document/anlage_doc.h"
#include "support/history.h"
#include "support/host_dir.h"
#include "support/paths.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"
#include "testkit/run_cli.h"
#include "testkit/same_bytes.h"

namespace nahtstein {
namespace {

namespace fs = std::filesystem;

const std::string kKey = "HKLM\\SOFTWARE\\Classes\\UbekSimDoc\\shell\\open\\command";

int Reg(std::vector<std::string> args) {
  args.push_back("/f");
  return test::RunProgram(L"C:\\windows\\system32\\reg.exe", args).exitCode;
}

std::string U8(const char8_t* text) { return reinterpret_cast<const char*>(text); }

// Each case starts without the key, UBEK_DIR and the option, and leaves none behind. The
// key is shared by all test processes (ctest runs them side by side): a named mutex lets one
// case at a time use it.
class WindowsRegistry : public ::testing::Test {
 protected:
  void SetUp() override {
    lock_ = CreateMutexW(nullptr, FALSE, L"nahtstein-tests-registry");
    ASSERT_NE(lock_, nullptr);
    const DWORD waited = WaitForSingleObject(lock_, 60000);
    ASSERT_TRUE(waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED);
    Clear();
  }
  void TearDown() override {
    Clear();
    ReleaseMutex(lock_);
    CloseHandle(lock_);
  }
  static void Clear() {
    Reg({"delete", "HKLM\\SOFTWARE\\Classes\\UbekSimDoc"});
    Reg({"delete", "HKLM\\SOFTWARE\\Classes\\UbekSimDoc", "/reg:32"});
    Reg({"delete", "HKLM\\SOFTWARE\\Classes\\UbekSimDoc", "/reg:64"});
    _wputenv_s(L"UBEK_DIR", L"");
    SetHostInstallDirOption(std::nullopt);
  }
  // view: "" for the program's own view of the registry, "/reg:32" or "/reg:64".
  static void SetValue(const std::string& value, const std::string& type = "REG_SZ", const std::string& view = "") {
    std::vector<std::string> args = {"add", kKey, "/ve", "/t", type, "/d", value};
    if (!view.empty()) args.push_back(view);
    ASSERT_EQ(Reg(args), 0) << value;
    SetHostInstallDirOption(std::nullopt);
  }

 private:
  HANDLE lock_ = nullptr;
};

TEST_F(WindowsRegistry, HostDirectoryFromTheValue) {
  const std::string long300 = "C:\\" + std::string(296, 'x');  // 300 bytes with the terminator
  struct Case {
    std::string value;
    std::optional<std::string> dir;
  } cases[] = {
      {"\"C:\\Programme\\UBEK\\Ubek.exe\" \"%1\"", "C:\\Programme\\UBEK\\"},
      {"C:\\Host\\host.exe %1", "C:\\Host\\"},
      {U8(u8"\"C:\\Programme\\Jürgen\\Ubek.exe\" \"%1\""), U8(u8"C:\\Programme\\Jürgen\\")},
      {"host.exe %1", std::nullopt},
      {long300.substr(0, 298), "C:\\"},
      {long300, std::nullopt},
      {long300 + std::string(200, 'y'), std::nullopt},
  };
  for (const Case& c : cases) {
    SetValue(c.value);
    EXPECT_EQ(HostInstallDir(), c.dir) << c.value;
  }
}

TEST_F(WindowsRegistry, MissingKeyGivesNone) { EXPECT_EQ(HostInstallDir(), std::nullopt); }

TEST_F(WindowsRegistry, ExpandableValueIsExpanded) {
  _wputenv_s(L"NAHTSTEIN_TEST_ROOT", L"D:\\Spiele");
  SetValue("\"%NAHTSTEIN_TEST_ROOT%\\UBEK\\Ubek.exe\" \"%1\"", "REG_EXPAND_SZ");
  EXPECT_EQ(HostInstallDir(), "D:\\Spiele\\UBEK\\");
  // A plain text value is taken as it stands.
  SetValue("\"%NAHTSTEIN_TEST_ROOT%\\UBEK\\Ubek.exe\" \"%1\"");
  EXPECT_EQ(HostInstallDir(), "%NAHTSTEIN_TEST_ROOT%\\UBEK\\");
}

TEST_F(WindowsRegistry, OptionAndEnvironmentComeFirst) {
  SetValue("\"C:\\Programme\\UBEK\\Ubek.exe\" \"%1\"");
  _wputenv_s(L"UBEK_DIR", L"D:\\Größe");
  EXPECT_EQ(HostInstallDir(), U8(u8"D:\\Größe\\"));
  SetHostInstallDirOption("E:\\ubek");
  EXPECT_EQ(HostInstallDir(), "E:\\ubek\\");
}

// Windows 7 and later (and Wine) share SOFTWARE\Classes between the two views, so this
// finds the entry in the program's own view; older 64-bit Windows kept a copy per view,
// which the look-up in the other view covers.
TEST_F(WindowsRegistry, FindsTheKeyInTheOtherViewOfTheRegistry) {
#ifdef _WIN64
  const std::string otherView = "/reg:32";  // a 32-bit installer
#else
  const std::string otherView = "/reg:64";
#endif
  SetValue("\"C:\\Programme (x86)\\UBEK\\Ubek.exe\" \"%1\"", "REG_SZ", otherView);
  EXPECT_EQ(HostInstallDir(), "C:\\Programme (x86)\\UBEK\\");
}

TEST_F(WindowsRegistry, CommandFindsTheDemoHostThroughTheRegistry) {
  test::TempDir dir;
  const fs::path layout = dir / "demo.anl";
  fs::copy_file(test::DemoLayout(), layout);
  const std::string host = fs::absolute(test::DemoHost()).string();  // Z:\...\examples\ubek
  SetValue("\"" + host + "\\Ubek.exe\" \"%1\"");
  const auto r = test::RunCli({"verschieben", layout.string(), "--gleise", "--x", "1"}, "env -u UBEK_DIR");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "Operation ausgeführt.\n25 Gleise und 2 Immobilien um (1,00 | 0,00 | 0,00) m verschoben\n");
  EXPECT_FALSE(test::SameBytes(test::ReadBytes(layout), test::ReadBytes(test::DemoLayout())));
  // Without the entry the demo's rolling stock cannot be read.
  Clear();
  EXPECT_EQ(test::RunCli({"info", layout.string()}, "env -u UBEK_DIR").exitCode, 1);
}

class WindowsFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    folder = dir.path() / PathFromUtf8(U8(u8"Jürgen"));
    fs::create_directory(folder);
    layout = folder / PathFromUtf8(U8(u8"Größe.anl"));
    fs::copy_file(test::DemoLayout(), layout);
    original = test::ReadBytes(layout);
  }
  std::vector<std::string> Verschieben() const {
    return {"verschieben", Utf8FromPath(layout), "--ubek-dir", test::DemoHost().string(), "--gleise", "--x", "1"};
  }
  // Nothing but the layout in its folder: no new file left behind.
  bool OnlyTheLayout() const { return std::distance(fs::directory_iterator(folder), {}) == 1; }
  test::TempDir dir;
  fs::path folder, layout;
  std::vector<uint8_t> original;
};

TEST_F(WindowsFiles, UnicodeNamesLoadAndSaveThroughTheCommand) {
  const auto r = test::RunCli(Verschieben());
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(test::SameBytes(test::ReadBytes(layout), original));
  // Beside it only its backup and its history, under the same name; the history's folder
  // hidden as our own.
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(fs::path(layout) += ".bak"), original));
  EXPECT_EQ(std::distance(fs::directory_iterator(folder), {}), 4);
  const DWORD history = GetFileAttributesW(HistoryFilesBeside(layout).folder.c_str());
  ASSERT_NE(history, INVALID_FILE_ATTRIBUTES);
  EXPECT_TRUE(history & FILE_ATTRIBUTE_DIRECTORY);
  EXPECT_TRUE(history & FILE_ATTRIBUTE_HIDDEN);
  const auto info = test::RunCli({"info", Utf8FromPath(layout), "--ubek-dir", test::DemoHost().string()});
  ASSERT_EQ(info.exitCode, 0) << info.err;
  EXPECT_EQ(info.out.substr(0, info.out.find('\n')), "Anlage: " + Utf8FromPath(layout));
}

TEST_F(WindowsFiles, HostFolderWithUnicodeName) {
  const fs::path host = dir.path() / PathFromUtf8(U8(u8"Größe UBEK"));
  fs::copy(test::DemoHost(), host, fs::copy_options::recursive);
  const auto r = test::RunCli({"info", Utf8FromPath(layout), "--ubek-dir", Utf8FromPath(host)});
  EXPECT_EQ(r.exitCode, 0) << r.err;
}

TEST_F(WindowsFiles, ReadOnlyAttributeIsRefused) {
  ASSERT_TRUE(SetFileAttributesW(layout.c_str(), FILE_ATTRIBUTE_READONLY));
  const auto r = test::RunCli(Verschieben());
  SetFileAttributesW(layout.c_str(), FILE_ATTRIBUTE_NORMAL);
  EXPECT_EQ(r.exitCode, 1);
  EXPECT_EQ(r.err, Utf8FromPath(layout) +
                       " kann nicht gespeichert werden: schreibgeschützt. Die Anlage wurde nicht verändert.\n");
  EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original));
  EXPECT_TRUE(OnlyTheLayout());
}

TEST_F(WindowsFiles, SavingKeepsTheAttributes) {
  ASSERT_TRUE(SetFileAttributesW(layout.c_str(), FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_ARCHIVE));
  ASSERT_EQ(test::RunCli(Verschieben()).exitCode, 0);
  EXPECT_TRUE(GetFileAttributesW(layout.c_str()) & FILE_ATTRIBUTE_HIDDEN);
  EXPECT_FALSE(test::SameBytes(test::ReadBytes(layout), original));
}

TEST_F(WindowsFiles, LayoutHeldOpenByAnotherProgramIsReportedAndKept) {
  // The way an editor holds a file: reading allowed, no deleting or renaming.
  for (const DWORD share : {DWORD{0}, DWORD{FILE_SHARE_READ}, DWORD{FILE_SHARE_READ | FILE_SHARE_WRITE}}) {
    SCOPED_TRACE(share);
    HANDLE held = CreateFileW(layout.c_str(), GENERIC_READ, share, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(held, INVALID_HANDLE_VALUE);
    const auto r = test::RunCli(Verschieben());
    CloseHandle(held);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find(Utf8FromPath(layout)), std::string::npos) << r.err;
    // Held without any sharing, it cannot even be read.
    if (share == 0) {
      EXPECT_EQ(r.err.substr(0, r.err.find('\n') + 1),
                Utf8FromPath(layout) + " kann nicht geöffnet werden: ein anderes Programm hat die Datei gesperrt.\n");
    }
    EXPECT_TRUE(test::SameBytes(test::ReadBytes(layout), original));
    EXPECT_TRUE(OnlyTheLayout());
  }
  // Once it is closed, saving works.
  EXPECT_EQ(test::RunCli(Verschieben()).exitCode, 0);
}

TEST_F(WindowsFiles, SavedOverAFileOpenWithFullSharing) {
  // A reader that allows deleting does not stand in the way.
  HANDLE held = CreateFileW(layout.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                            nullptr, OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(held, INVALID_HANDLE_VALUE);
  const auto r = test::RunCli(Verschieben());
  CloseHandle(held);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(test::SameBytes(test::ReadBytes(layout), original));
}

}  // namespace
}  // namespace nahtstein

#else

TEST(Windows, OnlyOnWindows) { GTEST_SKIP() << "registry, file attributes and locks are Windows cases"; }

#endif
