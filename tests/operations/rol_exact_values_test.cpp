#include "operations/rol_exact_values.h"

#include <cstdlib>

#include <gtest/gtest.h>

#include "support/host_dir.h"
#include "support/paths.h"
#include "testkit/env.h"
#include "testkit/links.h"
#include "testkit/recording_messages.h"
#include "testkit/rol_builder.h"
#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

using test::RecordingMessages;

using test::SetEnv;

// A host folder with Rollmaterial/Dampf/Lok.rol and an option naming it; the option and
// UBEK_DIR are put back afterwards.
class ExactValuesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    if (const char* env = std::getenv("UBEK_DIR")) savedEnv_ = env;
    SetEnv("UBEK_DIR", nullptr);
    std::filesystem::create_directories(host_ / "Rollmaterial" / "Dampf");
    SetHostInstallDirOption(host_.path().string());
  }
  void TearDown() override {
    SetEnv("UBEK_DIR", savedEnv_ ? savedEnv_->c_str() : nullptr);
    SetHostInstallDirOption(std::nullopt);
  }
  void WriteLok(RolData data, bool extraByte = false) {
    test::RolSpec spec;
    spec.models[0].parts = {test::MakePart(3, {.triangles = {{0, 1, 2}}}, 2)};
    spec.models[1].parts = {test::MakePart(1, {.points = {0}}, 1)};
    spec.data = std::move(data);
    auto bytes = test::BuildRol(spec).bytes;
    if (extraByte) bytes.push_back(0x2A);
    test::WriteBytes(host_ / "Rollmaterial" / "Dampf" / "Lok.rol", bytes);
  }
  std::string LokPath() const { return (host_ / "Rollmaterial" / "Dampf" / "Lok.rol").string(); }

  static RolData Data() {
    RolData d;
    d.wheelbase = 1250, d.overhangFront = 175, d.overhangRear = 160, d.mass = 40;
    d.brakeCoef = 0.125f, d.driveCoef = 0.5f, d.frictionCoef = 0.0125f;
    return d;
  }

  test::TempDir host_;
  std::optional<std::string> savedEnv_;
};

TEST_F(ExactValuesTest, ConvertsTheDataBlockIntoPageValues) {
  WriteLok(Data());
  RecordingMessages msgs;
  // The new file name wins; names are looked up ignoring case.
  EXPECT_EQ(ExactValuesFromRolFile("dampf\\LOK.rol", "Wagen\\Fehlt.rol", msgs),
            (RolExactValues{1250, 175, 160, 40, 2000, 50, 5}));
  EXPECT_EQ(ExactValuesFromRolFile("", "Dampf\\Lok.rol", msgs), (RolExactValues{1250, 175, 160, 40, 2000, 50, 5}));
  EXPECT_TRUE(msgs.all.empty());

  // Halves round away from zero: 3 x 0.25 x 10 = 7.5 -> 8; signs are kept.
  RolData d = Data();
  d.mass = 3, d.brakeCoef = 0.25f, d.frictionCoef = -0.5f, d.driveCoef = 0.5f;
  WriteLok(d);
  auto v = ExactValuesFromRolFile("Dampf\\Lok.rol", "", msgs);
  ASSERT_TRUE(v);
  EXPECT_EQ(v->brakeForce, 8);
  EXPECT_EQ(v->friction, -15);
  EXPECT_EQ(v->driveForce, 150);
}

TEST_F(ExactValuesTest, TrailingByteWarnsAndStillGivesTheValues) {
  WriteLok(Data(), true);
  RecordingMessages msgs;
  EXPECT_EQ(ExactValuesFromRolFile("Dampf\\Lok.rol", "", msgs), (RolExactValues{1250, 175, 160, 40, 2000, 50, 5}));
  EXPECT_EQ(msgs.Warnings(), std::vector<std::string>{"EOF not found: " + LokPath() + "!\n"});
}

TEST_F(ExactValuesTest, FailuresGiveNoValues) {
  WriteLok(Data());
  const auto folder = host_ / "Rollmaterial";
  struct Case {
    std::string newFile, oldFile, message;
  };
  const std::vector<Case> cases = {
      {"Dampf\\Fehlt.rol", "Dampf\\Lok.rol", "Can't open " + (folder / "Dampf" / "Fehlt.rol").string() + "!\n"},
      // Both names empty: the path names the folder itself, which is no file.
      {"", "", "Can't open " + folder.string() + "!\n"},
      {"Dampf", "", "Can't open " + (folder / "Dampf").string() + "!\n"},
  };
  for (const auto& c : cases) {
    RecordingMessages msgs;
    EXPECT_EQ(ExactValuesFromRolFile(c.newFile, c.oldFile, msgs), std::nullopt) << c.message;
    EXPECT_EQ(msgs.Warnings(), std::vector<std::string>{c.message});
  }

  // An inconsistent file: the reader's messages, no values.
  auto bytes = test::ReadBytes(LokPath());
  bytes[2] = 1;
  test::WriteBytes(LokPath(), bytes);
  RecordingMessages msgs;
  EXPECT_EQ(ExactValuesFromRolFile("Dampf\\Lok.rol", "", msgs), std::nullopt);
  ASSERT_FALSE(msgs.Warnings().empty());
  EXPECT_EQ(msgs.Warnings()[0], "Formatfehler 1 in Lok!\n");

  SetHostInstallDirOption(std::nullopt);
  msgs.clear();
  EXPECT_EQ(ExactValuesFromRolFile("Dampf\\Lok.rol", "", msgs), std::nullopt);
  EXPECT_EQ(msgs.Warnings(),
            std::vector<std::string>{std::string("UBEK nicht richtig installiert!\n") + std::string(kHostDirHint)});
}

// A name that would leave the host folder is a file that cannot be opened, however it
// leads out, and the file outside is never read.
TEST_F(ExactValuesTest, NamesLeadingOutOfTheHostFolderAreMissing) {
  std::filesystem::create_directories(host_ / "ubek" / "Rollmaterial");
  std::filesystem::create_directories(host_ / "draussen");
  WriteLok(Data());
  std::filesystem::copy_file(LokPath(), host_ / "draussen" / "G.rol");
  SetHostInstallDirOption(Utf8FromPath(host_ / "ubek"));
  const auto inner = host_ / "ubek" / "Rollmaterial";
  struct Case {
    std::string name;
    std::filesystem::path shown;
  };
  std::vector<Case> cases = {
      {"..\\..\\draussen\\G.rol", inner / ".." / ".." / "draussen" / "G.rol"},
      {"../../draussen/G.rol", inner / ".." / ".." / "draussen" / "G.rol"},
      {"Dampf\\Lok.rol:strom", inner / "Dampf" / "Lok.rol:strom"},
  };
  test::Symlinks links;
  if (links.Make(host_ / "draussen" / "G.rol", inner / "G.rol")) cases.push_back({"g.ROL", inner / "g.ROL"});
  if (links.Make(host_ / "draussen", inner / "Aussen")) cases.push_back({"Aussen\\G.rol", inner / "Aussen" / "G.rol"});
  for (const Case& c : cases) {
    RecordingMessages msgs;
    EXPECT_EQ(ExactValuesFromRolFile(c.name, "", msgs), std::nullopt) << c.name;
    EXPECT_EQ(msgs.Warnings(), std::vector<std::string>{"Can't open " + Utf8FromPath(c.shown) + "!\n"});
  }
}

}  // namespace
}  // namespace nahtstein
