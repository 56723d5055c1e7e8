#include "support/trig.h"

#include <cmath>

namespace nahtstein {

#ifdef _WIN32
namespace {

// Beyond this the products fn * kPio2_1 are no longer exact; layouts hold no such angles.
constexpr double kReducedLimit = 1.0e6;

// x - n * pi/2 for the nearest n, and n modulo 4.
double ReduceQuarterTurns(double x, int& quadrant) {
  constexpr double kTwoOverPi = 6.36619772367581382433e-01;
  constexpr double kPio2_1 = 1.57079632673412561417e+00;   // the first 33 bits of pi/2
  constexpr double kPio2_2 = 6.07710050630396597660e-11;   // the next 33 bits
  constexpr double kPio2_3 = 2.02226624871116645580e-21;   // and the next
  constexpr double kPio2_3t = 8.47842766036889956997e-32;  // pi/2 - (kPio2_1 + kPio2_2 + kPio2_3)
  const double fn = std::nearbyint(x * kTwoOverPi);
  quadrant = static_cast<int>(static_cast<long long>(fn) & 3);
  double r = x - fn * kPio2_1;
  double w = fn * kPio2_2;
  double t = r;
  r = t - w;
  w = fn * kPio2_3 - ((t - r) - w);
  t = r;
  r = t - w;
  w = fn * kPio2_3t - ((t - r) - w);
  return r - w;
}

}  // namespace

double Cos(double x) {
  if (!(std::fabs(x) < kReducedLimit)) return std::cos(x);
  int q = 0;
  const double r = ReduceQuarterTurns(x, q);
  switch (q) {
    case 0:
      return std::cos(r);
    case 1:
      return -std::sin(r);
    case 2:
      return -std::cos(r);
    default:
      return std::sin(r);
  }
}

double Sin(double x) {
  if (!(std::fabs(x) < kReducedLimit)) return std::sin(x);
  int q = 0;
  const double r = ReduceQuarterTurns(x, q);
  switch (q) {
    case 0:
      return std::sin(r);
    case 1:
      return std::cos(r);
    case 2:
      return -std::sin(r);
    default:
      return -std::cos(r);
  }
}
#else
double Cos(double x) { return std::cos(x); }
double Sin(double x) { return std::sin(x); }
#endif

}  // namespace nahtstein
