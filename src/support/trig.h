// Sine and cosine with the same results on every system Nahtstein runs on.
//
// Layout files store directions as floats computed from angles. The C library of Linux
// reduces an angle to the first quarter turn with full precision; the one the Windows build
// links does not, so that for instance cos(pi/2) comes out as 6.1230e-17 instead of
// 6.1232e-17, and a heading of 90 degrees would be stored with other bits on Windows. These
// reduce the argument themselves (Cody and Waite, with pi/2 in four parts) on Windows and
// call the C library on the reduced argument, where both libraries agree.
#pragma once

namespace nahtstein {

double Cos(double x);
double Sin(double x);

}  // namespace nahtstein
