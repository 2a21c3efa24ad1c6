// The font configuration (some dozens of files to parse) is read on a
// thread of its own while the display is being connected, so it is ready
// when the first window asks for its font. Qt would read it anyway, on the
// window's thread; it finds it read.
#pragma once

namespace os2p::qt {

// fontconfig reads the environment on that thread: call this only where
// nothing sets environment variables while the program runs (a program on
// a display does not; a test that drives the windows in its own process
// does).
void StartReadingFontConfiguration();

}  // namespace os2p::qt
