/*
 * Checks how a model name turns into a path below the host's Rollmaterial folder, how the file
 * there is read, and how its data block becomes whole-number page values. The fixture builds a
 * temporary host folder and names it through the install folder option, with UBEK_DIR unset so
 * that the machine's own setting cannot interfere. Tests write Lok.rol first, then ask for it by
 * name or path. Environment and option outlive a single test, which is why TearDown resets both.
 */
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
    // Copied before it is cleared. savedEnv_ stays empty when the variable was not set, so
    // TearDown can unset it again instead of leaving an empty value behind.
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

  // Expected page values, worked out with mass 40: drive 0.5 x 40 x 100 = 2000, brake 0.125 x 40 x
  // 10 = 50, friction 0.0125 x 40 x 10 = 5. The lengths and the mass pass unchanged.
  static RolData Data() {
    RolData d;
    d.wheelbase = 1250, d.overhangFront = 175, d.overhangRear = 160, d.mass = 40;
    d.brakeCoef = 0.125f, d.driveCoef = 0.5f, d.frictionCoef = 0.0125f;
    return d;
  }

  test::TempDir host_;
  std::optional<std::string> savedEnv_;
};

TEST_F(ExactValuesTest, FindsTheFileOfTheNewNameElseOfTheOldOneInAnyLetterCase) {
  WriteLok(Data());
  EXPECT_EQ(RolFilePathFor("dampf\\LOK.rol", "Wagen\\Fehlt.rol"), LokPath());
  EXPECT_EQ(RolFilePathFor("", "Dampf\\Lok.rol"), LokPath());

  // Where there is no such file: the path the host would open, for the message.
  const auto folder = host_ / "Rollmaterial";
  // The old name steps in when the new one is empty, not when its file is missing: Dampf\Lok.rol
  // exists here and is still not returned.
  EXPECT_EQ(RolFilePathFor("Dampf\\Fehlt.rol", "Dampf\\Lok.rol"), folder / "Dampf" / "Fehlt.rol");
  EXPECT_EQ(RolFilePathFor("", ""), folder);  // the folder itself, which is no file
  EXPECT_EQ(RolFilePathFor("Dampf", ""), folder / "Dampf");

  // SetUp has already unset UBEK_DIR, so without the option no host folder is known and there is
  // no path to give, although the file is still on disk.
  SetHostInstallDirOption(std::nullopt);
  EXPECT_EQ(RolFilePathFor("Dampf\\Lok.rol", ""), std::nullopt);
}

TEST_F(ExactValuesTest, ConvertsTheDataBlockIntoPageValues) {
  WriteLok(Data());
  RecordingMessages msgs;
  const RolFile rol = ReadRolFile(LokPath(), msgs);
  ASSERT_TRUE(rol.complete());
  EXPECT_EQ(ExactValuesOf(rol.data), (RolExactValues{1250, 175, 160, 40, 2000, 50, 5}));
  EXPECT_TRUE(msgs.all.empty());

  // Halves round away from zero: 3 x 0.25 x 10 = 7.5 -> 8; signs are kept.
  RolData d = Data();
  // Drive is scaled by 100, not 10: 3 x 0.5 x 100 = 150. Friction keeps its sign: 3 x -0.5 x 10 =
  // -15.
  d.mass = 3, d.brakeCoef = 0.25f, d.frictionCoef = -0.5f, d.driveCoef = 0.5f;
  const RolExactValues v = ExactValuesOf(d);
  EXPECT_EQ(v.brakeForce, 8);
  EXPECT_EQ(v.friction, -15);
  EXPECT_EQ(v.driveForce, 150);
}

// A name that would leave the host folder is a file that cannot be opened, however it
// leads out, and the file outside is never read.
TEST_F(ExactValuesTest, NamesLeadingOutOfTheHostFolderAreMissing) {
  std::filesystem::create_directories(host_ / "ubek" / "Rollmaterial");
  std::filesystem::create_directories(host_ / "draussen");
  WriteLok(Data());
  // A real file lies at the target, so the ".." cases and the links are refused for where they
  // lead and not because nothing is there.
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
  // Links cannot be created on every system; where Make fails, the case is left out and the others
  // still run. The name differs in case from the link, and the reported path keeps the spelling
  // asked for.
  if (links.Make(host_ / "draussen" / "G.rol", inner / "G.rol")) cases.push_back({"g.ROL", inner / "g.ROL"});
  if (links.Make(host_ / "draussen", inner / "Aussen")) cases.push_back({"Aussen\\G.rol", inner / "Aussen" / "G.rol"});
  for (const Case& c : cases) {
    RecordingMessages msgs;
    // A refused name still yields a RolFile: the reason sits in its failure and the path is the
    // unresolved one, ".." included, ready for a message.
    const std::optional<RolFile> rol = ReadHostRolFile(c.name, "", msgs);
    ASSERT_TRUE(rol) << c.name;
    ASSERT_TRUE(rol->failure) << c.name;
    EXPECT_EQ(rol->failure->kind, RolFailure::Kind::kCantOpen) << c.name;
    EXPECT_EQ(rol->failure->open.fault, OpenFault::kNotFound) << c.name;
    EXPECT_EQ(rol->path, Utf8FromPath(c.shown));
    EXPECT_TRUE(msgs.Diagnostics().empty()) << c.name;
  }
}

}  // namespace
}  // namespace nahtstein
