// The bundled demo layouts are what make_demo_layout writes, and they survive a round trip.
#include <gtest/gtest.h>

#include "document/anlage_doc.h"
#include "support/host_dir.h"
#include "testkit/recording_messages.h"
#include "testkit/run_cli.h"
#include "testkit/same_bytes.h"

namespace nahtstein {
namespace {

// Checks the two example layouts against a fresh run of their maker, loads and serializes them in
// memory, and feeds the loader shortened copies of the demo layout. The comparisons are byte for
// byte, so a single differing byte fails them. The two loading cases point the host directory
// option at the demo host first and clear it at the end, because that setting outlives a single
// test.
TEST(DemoLayout, IsUpToDateWithItsMaker) {
  test::TempDir dir;
  auto maker = std::filesystem::path(NAHTSTEIN_CLI).parent_path() / "make_demo_layout";
  maker += std::filesystem::path(NAHTSTEIN_CLI).extension();  // ".exe" on Windows
  ASSERT_EQ(test::RunProgram(maker, {dir.path().string()}).exitCode, 0);
  for (const char* name : {"demo.anl", "demo2.anl"})
    EXPECT_TRUE(test::SameBytes(test::ReadBytes(test::SourceDir() / "examples" / name), test::ReadBytes(dir / name)))
        << name << ": run make_demo_layout examples";
}

TEST(DemoLayout, LoadsAndSavesUnchanged) {
  SetHostInstallDirOption(test::DemoHost().string());
  for (const char* name : {"demo.anl", "demo2.anl"}) {
    SCOPED_TRACE(name);
    const auto bytes = test::ReadBytes(test::SourceDir() / "examples" / name);
    test::RecordingMessages msgs;
    AnlageDoc doc;
    ASSERT_TRUE(doc.LoadBytes(bytes, msgs));
    EXPECT_TRUE(msgs.all.empty());
    EXPECT_TRUE(test::SameBytes(doc.Serialize(), bytes));
  }
  SetHostInstallDirOption(std::nullopt);
}

}  // namespace
}  // namespace nahtstein

namespace nahtstein {
namespace {

TEST(DemoLayout, EveryPrefixIsRefused) {
  SetHostInstallDirOption(test::DemoHost().string());
  const auto bytes = test::ReadBytes(test::DemoLayout());
  // n stops before the full size, so the intact file is never tried, and n = 0 passes an empty
  // span.
  for (size_t n = 0; n < bytes.size(); ++n) {
    test::RecordingMessages msgs;
    AnlageDoc doc;
    ASSERT_FALSE(doc.LoadBytes(std::span(bytes.data(), n), msgs)) << n;
  }
  SetHostInstallDirOption(std::nullopt);
}

}  // namespace
}  // namespace nahtstein
