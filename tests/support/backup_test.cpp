#include "support/backup.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <random>
#include <string>
#include <vector>

#include "testkit/temp_dir.h"

namespace nahtstein {
namespace {

// The stamps stand in the backup records that undo compares with the files, so their
// values must stay as they are: little-endian words, then the last bytes one by one.
TEST(ContentStamp, KeepsItsValues) {
  std::vector<uint8_t> upTo13(13);
  for (size_t i = 0; i < upTo13.size(); ++i) upTo13[i] = static_cast<uint8_t>(i);
  const std::string text = "Nahtstein-Sicherung 1\n";
  const struct {
    std::vector<uint8_t> bytes;
    uint64_t hash;
  } cases[] = {
      {{}, 0xcbf29ce484222325ull},
      {{'A'}, 0xaf63fc4c860222ecull},
      {std::vector<uint8_t>(upTo13.begin(), upTo13.begin() + 8), 0x2ad88ad5f50633dcull},
      {upTo13, 0xb25778f8489fe130ull},
      {std::vector<uint8_t>(text.begin(), text.end()), 0x913f574088f7ff91ull},
  };
  for (const auto& c : cases) {
    const ContentStamp s = StampOfBytes(c.bytes);
    EXPECT_EQ(s.size, c.bytes.size());
    EXPECT_EQ(s.hash, c.hash) << c.bytes.size();
  }
}

// The stamp of a file must not depend on the pieces it was read or written in.
TEST(ContentStamper, AnyPiecesGiveTheStampOfTheWhole) {
  std::mt19937 rng(17);
  for (size_t size : {0u, 1u, 7u, 8u, 9u, 100u, 4099u}) {
    std::vector<uint8_t> bytes(size);
    for (auto& b : bytes) b = static_cast<uint8_t>(rng());
    for (int round = 0; round < 20; ++round) {
      ContentStamper stamper;
      for (size_t at = 0; at < size;) {
        const size_t n = std::min<size_t>(size - at, rng() % 13);
        stamper.Add(bytes.data() + at, n);
        at += n;
      }
      ASSERT_EQ(stamper.Stamp(), StampOfBytes(bytes)) << size << " " << round;
    }
  }
}

// The record names the new pair in its first three lines, as earlier versions wrote and
// read it whole; the step under way and the pair before follow and are read back.
TEST(BackupRecord, KeepsThePairOfEarlierVersionsFirst) {
  test::TempDir dir;
  const std::filesystem::path layout = dir / "a.anl";
  BackupRecord r;
  r.backup = {198, 0x1234};
  r.layout = {200, 0xabcdef};
  const std::string plain = FormatBackupRecord(r);
  EXPECT_EQ(plain, "Nahtstein-Sicherung 1\nSicherung 198 0000000000001234\nAnlage 200 0000000000abcdef\n");
  r.aside = BackupRecord::Aside{4711, 3};
  r.before = BackupPair{{10, 1}, {198, 0x1234}};
  const std::string full = FormatBackupRecord(r);
  EXPECT_EQ(full.substr(0, plain.size()), plain);
  test::WriteBytes(BackupRecordPathFor(layout), std::vector<uint8_t>(full.begin(), full.end()));
  const auto read = ReadBackupRecord(layout);
  ASSERT_TRUE(read.has_value());
  EXPECT_EQ(read->Pair(), (BackupPair{r.backup, r.layout}));
  ASSERT_TRUE(read->aside && read->before);
  EXPECT_EQ(read->aside->pid, 4711u);
  EXPECT_EQ(read->aside->n, 3u);
  EXPECT_EQ(*read->before, *r.before);
}

// Every name that can be saved gets its backup: a name too long for the endings is cut and
// completed with a hash, and two long names that differ only at their end keep apart.
TEST(BackupRecord, EveryLayoutNameHasBackupNamesThatFit) {
  const std::filesystem::path dir = "ordner";
#ifdef _WIN32
  using Char = wchar_t;
#else
  using Char = char;
#endif
  for (size_t length : {8u, 248u, 249u, 255u}) {
    SCOPED_TRACE(length);
    const std::basic_string<Char> name = std::basic_string<Char>(length - 4, 'b') + std::basic_string<Char>(4, 'x');
    const std::filesystem::path layout = dir / name;
    for (const auto& p : {BackupPathFor(layout), BackupRecordPathFor(layout)}) {
      EXPECT_LE(p.filename().native().size(), 255u);
      EXPECT_EQ(p.parent_path(), dir);
    }
    const std::basic_string<Char> id = {'.', 'i', 'd'};
    EXPECT_EQ(BackupRecordPathFor(layout).native(), BackupPathFor(layout).native() + id);
  }
  EXPECT_NE(BackupPathFor(dir / (std::string(251, 'b') + "a.anl")),
            BackupPathFor(dir / (std::string(251, 'b') + "c.anl")));
}

}  // namespace
}  // namespace nahtstein
