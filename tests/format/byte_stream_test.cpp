/*
 * Pins down how ByteReader and ByteWriter treat the fields of a byte stream. An Expect call reads
 * a field, moves the position on and returns whether the value matched; RecordingMessages catches
 * the diagnostics, so the tests can tell a reported mismatch from a silent one. The writer is
 * checked both collecting its bytes itself and passing them in blocks to a ByteSink, where Finish
 * tells whether the sink took everything.
 */
#include "format/byte_stream.h"

#include <gtest/gtest.h>

#include "support/shared_text.h"
#include "testkit/layout_builder.h"
#include "testkit/recording_messages.h"

namespace nahtstein {
namespace {

using test::Bytes;
using test::RecordingMessages;

TEST(ByteReader, ExpectStrings) {
  struct Case {
    std::vector<uint8_t> stored;
    std::string expected;
    bool match;
    size_t consumed;
  };
  // The length byte is compared first. "Glei" has 4 where 5 is expected, so reading stops after 1
  // byte; "GLEIS" has the right length, so 1 + 5 bytes are used up although the texts differ.
  const std::vector<Case> cases = {
      {Bytes().str8("").b, "", true, 1},
      {Bytes().str8("GLEIS").b, "Gleis", false, 6},  // same length, other case
      {Bytes().str8("Glei").b, "Gleis", false, 1},   // other length: text not read
      {Bytes().str8("Gleis").b, "Gleis", true, 6},
  };
  for (const auto& c : cases) {
    RecordingMessages msgs;
    ByteReader r(c.stored, msgs);
    EXPECT_EQ(r.ExpectStr8(c.expected), c.match) << c.expected;
    EXPECT_EQ(r.position(), c.consumed) << c.expected;
    EXPECT_TRUE(msgs.all.empty());
  }
  // Empty expected texts, also one that points nowhere.
  RecordingMessages msgs;
  const auto empty = Bytes().str8("").str8("").b;
  ByteReader r(empty, msgs);
  EXPECT_TRUE(r.ExpectStr8(SharedText().view()));
  EXPECT_TRUE(r.ExpectStr8(std::string_view()));
  EXPECT_EQ(r.position(), 2u);
}

TEST(ByteReader, IntegerDiagnosticsShowWidthAndSign) {
  RecordingMessages msgs;
  const auto data = Bytes().u16(0xFFFF).u8(200).u32(0xFFFFFFFE).b;
  ByteReader r(data, msgs);
  EXPECT_FALSE(r.ExpectU16(0));
  EXPECT_FALSE(r.ExpectU8(0));
  EXPECT_FALSE(r.ExpectU32(7));
  EXPECT_EQ(msgs.Diagnostics(), (std::vector<std::string>{"I: -1 S: 0\n", "I: 200 S: 0\n", "I: -2 S: 7\n"}));
}

TEST(ByteReader, ExpectedValueIsCutToTheFieldWidth) {
  RecordingMessages msgs;
  const auto data = Bytes().u8(0x34).u16(0x5678).b;
  ByteReader r(data, msgs);
  EXPECT_TRUE(r.ExpectU8(0x1234));
  EXPECT_TRUE(r.ExpectU16(0xABCD5678));
}

TEST(ByteReader, FloatRule) {
  RecordingMessages msgs;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const auto data = Bytes().f32(1.5f).f32(-0.0f).f32(nan).f32(2.0f).f32(1.25f).b;
  ByteReader r(data, msgs);
  EXPECT_TRUE(r.ExpectF32(1.5f));
  EXPECT_TRUE(r.ExpectF32(0.0f));  // -0 matches +0
  EXPECT_TRUE(r.ExpectF32(3.0f));  // NaN read: unordered, counts as a match
  EXPECT_TRUE(r.ExpectF32(nan));   // NaN expected
  EXPECT_FALSE(r.ExpectF32(1.5f));
  // Diff is the value read minus the expected one: 1.25 - 1.5 = -0.25. The four matches before it
  // leave no message.
  EXPECT_EQ(msgs.Diagnostics(), std::vector<std::string>{"I: 1.250000 S: 1.500000 Diff: -2.500000e-01\n"});
}

TEST(ByteReader, ShortReadsSetEndOfFileAndFailExpectsSilently) {
  RecordingMessages msgs;
  const std::vector<uint8_t> data = {0x01};
  ByteReader r(data, msgs);
  EXPECT_FALSE(r.ExpectU16(1));
  EXPECT_TRUE(r.eof());
  EXPECT_EQ(r.U32(), 0u);
  EXPECT_TRUE(msgs.all.empty());
}

TEST(ByteWriter, LongTextIsCutToItsLengthModulo256) {
  ByteWriter w;
  w.Str8(std::string(300, 'a'));
  // One length byte plus 300 mod 256 = 44 characters gives 45 bytes, so the length byte still
  // describes the text that follows it.
  ASSERT_EQ(w.size(), 45u);
  EXPECT_EQ(w.bytes()[0], 44);
}

}  // namespace
}  // namespace nahtstein

namespace nahtstein {
namespace {

// A writer with a sink hands over exactly what a collecting writer collects, in order, also
// when fields are longer than its buffer; once the sink refuses, it stops and says so.
TEST(ByteWriter, WritesThroughASink) {
  struct Collect final : ByteSink {
    std::vector<uint8_t> got;
    size_t refuseAfter = SIZE_MAX;
    size_t calls = 0, accepted = 0;
    bool Put(const uint8_t* data, size_t size) override {
      ++calls;
      // A block is taken entirely or not at all, so got never grows past refuseAfter.
      if (got.size() + size > refuseAfter) return false;
      ++accepted;
      got.insert(got.end(), data, data + size);
      return true;
    }
  };
  // Texts of 0 to 245 characters fit the length byte uncut. Round i writes 10 + 5i bytes, 6625 in
  // all, so buffers of 1, 5 and 64 bytes overflow many times while 100000 is never filled.
  auto fill = [](ByteWriter& w) {
    for (int i = 0; i < 50; ++i) {
      w.U32(0x01020304u * static_cast<uint32_t>(i));
      w.Str8(std::string(static_cast<size_t>(i) * 5, 'x'));
      w.F32(1.5f);
      w.U8(static_cast<uint8_t>(i));
    }
  };
  ByteWriter collecting;
  fill(collecting);
  for (size_t bufferSize : {1u, 5u, 64u, 100000u}) {
    Collect sink;
    ByteWriter w(sink, bufferSize);
    fill(w);
    // size() is asked before Finish, so it has to count bytes still waiting in the buffer.
    EXPECT_EQ(w.size(), collecting.size());
    ASSERT_TRUE(w.Finish()) << bufferSize;
    EXPECT_EQ(sink.got, collecting.bytes()) << bufferSize;
  }
  Collect refusing;
  refusing.refuseAfter = 100;
  ByteWriter w(refusing, 64);
  fill(w);
  EXPECT_FALSE(w.Finish());
  EXPECT_LE(refusing.got.size(), 100u);
  EXPECT_GT(refusing.accepted, 0u);
  EXPECT_EQ(refusing.calls, refusing.accepted + 1);  // nothing offered after the refusal
}

}  // namespace
}  // namespace nahtstein
