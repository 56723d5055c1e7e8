// The demo host's rolling-stock files are what make_rol_files writes, they read
// completely, and every cut-off copy of them is refused.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "format/rol_file.h"
#include "operations/rol_exact_values.h"
#include "pages/failure_text.h"
#include "support/host_dir.h"
#include "testkit/recording_messages.h"
#include "testkit/run_cli.h"
#include "testkit/same_bytes.h"

namespace nahtstein {
namespace {

// Compares the demo vehicles' files with a fresh run of their maker, reads them whole and in
// shortened copies, and checks the values derived from them. The order of this list matters: the
// reading test collects its results in the same order and picks them by index, 0 for BR50, 1 for
// the wagon and 2 for E44. Only the last test sets the host directory option, as it looks the
// files up by the names a layout uses.
const char* const kRolFiles[] = {"Dampf/BR50.rol", "Wagen/Gueterwagen.rol", "Elektro/E44.rol"};

std::filesystem::path DemoRol(const char* name) { return test::DemoHost() / "Rollmaterial" / name; }

TEST(DemoRolFiles, AreUpToDateWithTheirMaker) {
  test::TempDir dir;
  auto maker = std::filesystem::path(NAHTSTEIN_CLI).parent_path() / "make_rol_files";
  maker += std::filesystem::path(NAHTSTEIN_CLI).extension();  // ".exe" on Windows
  ASSERT_EQ(test::RunProgram(maker, {dir.path().string()}).exitCode, 0);
  for (const char* name : kRolFiles)
    EXPECT_TRUE(
        test::SameBytes(test::ReadBytes(DemoRol(name)), test::ReadBytes(dir.path() / "ubek" / "Rollmaterial" / name)))
        << name << ": run make_rol_files examples";
}

TEST(DemoRolFiles, ReadCompletelyAndShowWhatTheyAreFor) {
  std::vector<RolFile> rols;
  for (const char* name : kRolFiles) {
    test::RecordingMessages msgs;
    rols.push_back(ReadRolFile(DemoRol(name), msgs));
    EXPECT_TRUE(rols.back().complete()) << name;
    EXPECT_FALSE(rols.back().trailingBytes) << name;
    EXPECT_TRUE(msgs.all.empty()) << name;
  }
  // The locomotive: several parts, and faces of every group in its first model.
  const RolFile& br50 = rols[0];
  EXPECT_GT(br50.models[0].parts.size(), 1u);
  // Vertex counts above 5 are folded into 5, so a face with 3 adds 3 and one with 8 adds 5. The
  // set equals 1 to 5 only if each group occurs in at least one part.
  std::set<int32_t> sizes;
  for (const MeshPart& part : br50.models[0].parts)
    for (const MeshFace& f : part.faces.faces) sizes.insert(std::min(f.vertexCount, 5));
  EXPECT_EQ(sizes, (std::set<int32_t>{1, 2, 3, 4, 5}));
  // The wagon: no parts at all.
  for (const ModelMesh& m : rols[1].models) EXPECT_TRUE(m.parts.empty());
  // The electric locomotive: wide class references in front of format records.
  const auto e44 = test::ReadBytes(DemoRol("Elektro/E44.rol"));
  const uint8_t wide[] = {0xFF, 0x7F, 0x7D, 0xDD};
  // std::search returns the end iterator when the four bytes do not occur next to each other in
  // this order.
  EXPECT_NE(std::search(e44.begin(), e44.end(), std::begin(wide), std::end(wide)), e44.end());
  EXPECT_TRUE(rols[2].models[0].parts.empty());
  EXPECT_FALSE(rols[2].models[1].parts.empty());
}

TEST(DemoRolFiles, EveryPrefixIsRefusedWithOneMessage) {
  for (const char* name : kRolFiles) {
    const auto bytes = test::ReadBytes(DemoRol(name));
    for (size_t n = 0; n < bytes.size(); ++n) {
      test::RecordingMessages msgs;
      // Reading from memory spares writing a file for each length; the span only views the first n
      // bytes, so the vector must outlive the call.
      const RolFile rol = ReadRolBytes(std::span(bytes.data(), n), "Demo", "Demo.rol", msgs);
      ASSERT_FALSE(rol.complete()) << name << " " << n;
      ASSERT_EQ(RolFileTexts(rol).size(), 1u) << name << " " << n;
    }
  }
}

TEST(DemoRolFiles, GiveTheExactValuesOfTheDemoVehicles) {
  SetHostInstallDirOption(test::DemoHost().string());
  struct Case {
    const char* rolFile;  // as the demo layout names it
    RolExactValues values;
  };
  const Case cases[] = {
      {"Dampf\\BR50.rol", {1250, 175, 160, 100, 5000, 250, 20}},
      {"Wagen\\Gueterwagen.rol", {900, 175, 175, 20, 0, 100, 10}},
      {"Elektro\\E44.rol", {1100, 190, 190, 78, 1950, 98, 20}},
  };
  for (const auto& c : cases) {
    test::RecordingMessages msgs;
    // The name with its backslash is looked up under the host directory set above, and the result
    // is tested before it is dereferenced.
    const auto path = RolFilePathFor("", c.rolFile);
    ASSERT_TRUE(path) << c.rolFile;
    const RolFile rol = ReadRolFile(*path, msgs);
    EXPECT_TRUE(rol.complete() && !rol.trailingBytes) << c.rolFile;
    EXPECT_EQ(ExactValuesOf(rol.data), c.values) << c.rolFile;
    EXPECT_TRUE(msgs.all.empty()) << c.rolFile;
  }
  // Cleared so that later tests in the same process do not pick up the demo host.
  SetHostInstallDirOption(std::nullopt);
}

}  // namespace
}  // namespace nahtstein
