#pragma once
// Comparing a form on a virtual X server with a program's offscreen picture of it.
#include "desktop/widgets.hpp"
#include "testsupport/xserver.hpp"

namespace controls_test {

// Runs `program --grab F` offscreen and returns the picture it wrote, as 0x00RRGGBB pixels.
dsk::TGrab OffscreenPicture(const char* program);
// The index of the first pixel that differs, -2 for different sizes, -1 when equal.
int FirstDifference(const dsk::TGrab& a, const testsupport::ScreenImage& b);
// Runs the loop until the newest window on the server shows the picture (or a few seconds
// passed); returns the last FirstDifference and leaves the window's place and pixels.
int WaitUntilShown(testsupport::XServer& x, const dsk::TGrab& picture, testsupport::ScreenRect& place,
                   testsupport::ScreenImage& shown);

} // namespace controls_test
