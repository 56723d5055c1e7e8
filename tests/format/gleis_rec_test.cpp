#include "format/gleis_rec.h"

#include <gtest/gtest.h>

#include "format/byte_stream.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"

namespace nahtstein {
namespace {

using test::Bytes;
using test::MakeTrack;
using test::RecordingMessages;

GleisRec Sample(int32_t type) {
  GleisRec t = MakeTrack(7, type, {100, -200, 30}, {1100, 300, 40}, {0.6f, 0.8f, 0}, "Gleis");
  t.links[0] = {3, 2};
  t.links[1] = {4, 1};
  if (t.endCount >= 3) {
    t.links[2] = {5, 1};
    t.switchPos = 1;
  }
  if (t.endCount >= 4) {
    t.links[3] = {6, 1};
    t.switchPos2 = 1;
  }
  if (type == 2) t.links[1] = {};
  if (type == 6) t.SetModel("\\Bruecken\\B1.mod");
  if (type == 7 || type == 8 || type == 9) t.style = 3;
  if (type == 6) t.style = 2;
  if (type == 11) {
    t.endCount = 5;
    t.links[2] = {8, 1};
    t.links[4] = {9, 2};
    t.switchPos = 1;
    t.switchPos2 = 1;
    t.ext().dirA = {1, 0, 0};
    t.ext().dirB = {0, -1, 0};
    t.ext().point = {10, 20, 30};
    t.ext().value = 0.25f;
  }
  return t;
}

std::vector<uint8_t> Written(GleisRec t) {
  ByteWriter w;
  WriteGleis(t, w);
  return w.bytes();
}

// The record's bytes as the block table lays them out, independently of WriteGleis.
std::vector<uint8_t> Table(const GleisRec& t) {
  Bytes b;
  test::AppendTrack(b, t);
  return b.b;
}

struct ReadBack {
  bool ok = false;
  GleisRec rec;
  size_t left = 0;   // bytes not consumed
  bool eof = false;  // the record ran past the bytes (the layout then fails)
  RecordingMessages msgs;
};

ReadBack Read(const std::vector<uint8_t>& bytes) {
  ReadBack out;
  ByteReader r(bytes, out.msgs);
  out.ok = ReadGleis(out.rec, r).has_value();
  out.left = r.remaining();
  out.eof = r.eof();
  return out;
}

// Record sizes from the block table, for the name "Gleis" (n = 5) and model m = 16.
TEST(GleisRec, EveryTypeMatchesTheBlockTableAndReadsBack) {
  const struct {
    int32_t type;
    size_t bytes;
  } cases[] = {{1, 72},
               {2, 66},
               {3, 80},
               {4, 88},
               {6, 77 + 16},
               {7, 76},
               {8, 144},
               {9, 220},
               // 189 + 3n + 4e + 6p with e = 3 ends beyond 2 and p = 2 of them linked
               {11, 189 + 15 + 12 + 12}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    const GleisRec t = Sample(c.type);
    const auto table = Table(t);
    EXPECT_EQ(table.size(), c.bytes);
    EXPECT_EQ(Written(t), table);

    const ReadBack read = Read(table);
    ASSERT_TRUE(read.ok);
    const GleisRec& back = read.rec;
    EXPECT_EQ(read.left, 0u);
    EXPECT_TRUE(read.msgs.all.empty());
    EXPECT_EQ(back.endCount, t.endCount);
    EXPECT_EQ(back.links, t.links);
    EXPECT_EQ(back.startPos, t.startPos);
    EXPECT_EQ(back.endPos, t.endPos);
    EXPECT_EQ(back.startDir, t.startDir);
    EXPECT_EQ(back.model(), t.model());
    EXPECT_EQ(Written(back), table);
  }
}

TEST(GleisRec, TypeElevenExtensionIsKeptApartFromTheLinksOfItsFarEnds) {
  const GleisRec t = Sample(11);
  // A deep copy: the far ends and the extension are the copy's own.
  GleisRec copy;
  CopyTrack(copy, t);
  copy.ext().value = 0.5f;
  copy.links[4].otherId = 10;
  EXPECT_EQ(t.ext().value, 0.25f);
  EXPECT_EQ(t.links[4].otherId, 9);
  // Opening every end leaves the extension as it was.
  copy.links.Clear();
  EXPECT_EQ(copy.links, GleisLinks{});
  EXPECT_EQ(copy.ext().point, (Pos3{10, 20, 30}));
  EXPECT_EQ(copy.ext().value, 0.5f);
  // An element without one reads zeros.
  const GleisRec plain = Sample(1);
  EXPECT_EQ(plain.ext().point, (Pos3{}));
  EXPECT_EQ(plain.links[7], GleisLink{});
}

TEST(GleisRec, TypeElevenStoresPresentFlagsOfEndsThreeOnward) {
  const GleisRec t = Sample(11);  // ends 3 and 5 linked, end 4 open
  const auto bytes = Written(t);
  // K11 begins after H(12) X(8) G(36) C(12) L0(6) L1(6) = 80; its fixed part before the
  // count is 4 + 36 + 12 + 12 = 64.
  const size_t count = 80 + 64;
  EXPECT_EQ(bytes[count] | (bytes[count + 1] << 8), 3);
  const size_t flags = count + 2;
  EXPECT_EQ(std::vector<uint8_t>(bytes.begin() + flags, bytes.begin() + flags + 12),
            (std::vector<uint8_t>{1, 0, 0, 0, 0, 0, 0, 0, 1, 0, 0, 0}));
}

TEST(GleisRec, StylesAndTypesFollowTheEnds) {
  // A type 8 whose stored style is 0 reads as style 0 and is written as a plain switch.
  GleisRec sw = Sample(8);
  sw.style = 0;
  ReadBack read = Read(Table(sw));
  ASSERT_TRUE(read.ok);
  GleisRec& back = read.rec;
  EXPECT_EQ(back.style, 0);
  EXPECT_EQ(Written(back).size(), 80u);
  ByteWriter w;
  WriteGleis(back, w);
  EXPECT_EQ(back.type, 3);

  // More ends make a three-way switch; a dead end is type 2 whatever its style.
  GleisRec t = Sample(1);
  t.endCount = 4;
  NormalizeType(t);
  EXPECT_EQ(t.type, 4);
  t.endCount = 1;
  t.style = 5;
  NormalizeType(t);
  EXPECT_EQ(t.type, 2);
  const auto deadEnd = Written(t);
  EXPECT_EQ(deadEnd.size(), 66u);  // no style block, no end-2 triple

  GleisRec eleven = Sample(11), six = Sample(6);
  eleven.endCount = 2;
  six.endCount = 3;
  NormalizeType(eleven);
  NormalizeType(six);
  EXPECT_EQ(eleven.type, 11);
  EXPECT_EQ(six.type, 6);
}

TEST(GleisRec, RejectsUnknownTypesNamingTheType) {
  for (int32_t type : {0, 5, 10, 12, -1}) {
    RecordingMessages msgs;
    Bytes data;
    data.b.reserve(128);  // (GCC 12 takes the growing vector for an overflow)
    data.u16(3).str8("Gl\xE4is").u32(static_cast<uint32_t>(type)).zeros(64);
    ByteReader r(data.b, msgs);
    GleisRec t;
    const RecordRead read = ReadGleis(t, r);
    ASSERT_FALSE(read);
    EXPECT_EQ(read.error(), (RecordFailure{RecordFailure::Kind::kUnknownType, type}));
    // The record keeps what the failure is told with.
    EXPECT_EQ(t.id, 3);
    EXPECT_EQ(std::string_view(t.name), "Gl\xE4is");
    EXPECT_TRUE(msgs.all.empty());
  }
}

TEST(GleisRec, RejectsADifferingCopy) {
  auto table = Table(Sample(8));
  // K8's copy of startPos.x: H(12) E2(8) G(36) C(12) L0(6) L1(6) = 80, then style(4), dir(12).
  const size_t at = 80 + 4 + 12;
  table[at] ^= 0x01;
  const ReadBack read = Read(table);
  EXPECT_FALSE(read.ok);
  EXPECT_EQ(read.msgs.Diagnostics(), std::vector<std::string>{"I: 101 S: 100\n"});
}

// Every byte of a record is either read into a field or compared with the field's first
// copy. So a byte changed anywhere makes the record fail, or gives a record that writes
// exactly the changed bytes; a repeated field that went unchecked would read as good and
// write its first copy again, repairing the damage unseen. (The lowest bit is flipped,
// which keeps the fixtures' floats finite and never turns 0 into -0, which compares equal.)
TEST(GleisRec, EveryByteIsReadOrCheckedAgainstItsFirstCopy) {
  for (int32_t type : {1, 2, 3, 4, 6, 7, 8, 9, 11}) {
    const auto table = Table(Sample(type));
    for (size_t at = 0; at < table.size(); ++at) {
      SCOPED_TRACE(testing::Message() << "type " << type << ", byte " << at);
      auto bytes = table;
      bytes[at] ^= 0x01;
      const ReadBack read = Read(bytes);
      if (type == kGleisMehrfach && at >= 12 && at < 16) {
        // The u32 after block H is reported but accepted, and written as 0 again.
        EXPECT_TRUE(read.ok);
        EXPECT_EQ(read.msgs.Diagnostics().size(), 1u);
        EXPECT_EQ(Written(read.rec), table);
        continue;
      }
      if (!read.ok || read.eof) continue;
      EXPECT_EQ(read.left, 0u);
      // A present flag of the ends 3 to 5 (after K11's count at 80 + 64) counts by whether
      // its low 16 bits are 0, and is written as 1 or 0 again.
      const bool flag = type == kGleisMehrfach && at >= 80 + 64 + 2 && at < 80 + 64 + 2 + 3 * 4;
      EXPECT_EQ(Written(read.rec), flag ? table : bytes);
    }
  }
}

TEST(GleisRec, TypeElevenPrefixMismatchIsReportedButAccepted) {
  auto table = Table(Sample(11));
  table[12] = 9;  // the u32 that follows block H
  const ReadBack read = Read(table);
  EXPECT_TRUE(read.ok);
  EXPECT_EQ(read.msgs.Diagnostics(), std::vector<std::string>{"I: 9 S: 0\n"});
}

TEST(GleisRec, TypeElevenWithMoreThanTwentyEndsFails) {
  GleisRec t = Sample(11);
  t.endCount = 20;
  auto table = Table(t);
  const ReadBack twenty = Read(table);
  EXPECT_TRUE(twenty.ok);
  EXPECT_EQ(twenty.rec.endCount, 20);
  table[80 + 64] = 19;  // 21 ends
  EXPECT_FALSE(Read(table).ok);
}

// The same with the whole record present: the flags of the ends beyond 20 and their
// triples follow, so that nothing but the count refuses it.
TEST(GleisRec, TypeElevenWithMoreThanTwentyEndsFailsAtTheCount) {
  GleisRec t = Sample(11);
  t.endCount = 20;
  t.links[19] = {12, 1};
  const auto twenty = Table(t);
  // K11's count at 80 + 64 as above; then one u32 flag per end from 3 on, the extension
  // (48 bytes) and the triples of the linked ends (3, 5 and 20).
  const size_t count = 80 + 64, flagsEnd = count + 2 + 18 * 4, triplesEnd = flagsEnd + 48 + 3 * 6;
  const struct {
    const char* what;
    std::vector<uint8_t> extraFlags, extraTriples;
  } cases[] = {
      {"end 21 open", {0, 0, 0, 0}, {}},
      {"end 21 linked", {1, 0, 0, 0}, {13, 0, 2, 0, 0, 0}},
      {"ends 21 and 22 linked", {1, 0, 0, 0, 1, 0, 0, 0}, {13, 0, 2, 0, 0, 0, 14, 0, 1, 0, 0, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<uint8_t> bytes(twenty.begin(), twenty.begin() + flagsEnd);
    bytes.insert(bytes.end(), c.extraFlags.begin(), c.extraFlags.end());
    bytes.insert(bytes.end(), twenty.begin() + flagsEnd, twenty.begin() + triplesEnd);
    bytes.insert(bytes.end(), c.extraTriples.begin(), c.extraTriples.end());
    bytes.insert(bytes.end(), twenty.begin() + triplesEnd, twenty.end());
    bytes[count] = static_cast<uint8_t>(18 + c.extraFlags.size() / 4);
    const ReadBack read = Read(bytes);
    EXPECT_FALSE(read.ok);
    EXPECT_TRUE(read.msgs.all.empty());  // refused without a report
    EXPECT_LE(read.rec.endCount, kMaxEnds);
  }
  const ReadBack read = Read(twenty);
  ASSERT_TRUE(read.ok);
  EXPECT_EQ(read.left, 0u);
  EXPECT_EQ(read.rec.links[19], (GleisLink{12, 1}));
}

}  // namespace
}  // namespace nahtstein
