#include "support/trig.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>

namespace nahtstein {
namespace {

// Headings of whole quarter turns are the common case in layouts; their sines and cosines
// must have the bits the C library of Linux gives, on every system.
TEST(Trig, QuarterTurnsHaveTheirExactBits) {
  struct Case {
    double x;
    uint64_t cosBits, sinBits;
  };
  const Case cases[] = {
      {0.0, 0x3FF0000000000000, 0x0000000000000000},
      {1.5707963267948966, 0x3C91A62633145C07, 0x3FF0000000000000},  // pi/2: cos 6.123233995736766e-17
      {-1.5707963267948966, 0x3C91A62633145C07, 0xBFF0000000000000},
      {3.141592653589793, 0xBFF0000000000000, 0x3CA1A62633145C07},  // pi: sin 1.2246467991473532e-16
      {4.71238898038469, 0xBCAA79394C9E8A0A, 0xBFF0000000000000},   // 3 pi/2
      {-90 * 0.017453292519943295, 0x3C91A62633145C07, 0xBFF0000000000000},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(std::bit_cast<uint64_t>(Cos(c.x)), c.cosBits) << c.x;
    EXPECT_EQ(std::bit_cast<uint64_t>(Sin(c.x)), c.sinBits) << c.x;
  }
}

// On Linux the reduction is the C library's own; elsewhere it must give the same floats.
TEST(Trig, AgreesWithTheLinuxCLibraryInSinglePrecision) {
#ifdef _WIN32
  GTEST_SKIP() << "the C library of Windows is the one that differs near quarter turns";
#endif
  for (int deg = -720; deg <= 720; ++deg) {
    for (double frac : {0.0, 0.25, 0.5, 1.0 / 3.0}) {
      const double x = (deg + frac) * 0.017453292519943295;
      EXPECT_EQ(static_cast<float>(Cos(x)), static_cast<float>(std::cos(x))) << x;
      EXPECT_EQ(static_cast<float>(Sin(x)), static_cast<float>(std::sin(x))) << x;
    }
  }
}

}  // namespace
}  // namespace nahtstein
