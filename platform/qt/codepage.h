// Text that a program hands to a text control, as the control shows it.
#pragma once

#include <QString>
#include <cstddef>

namespace os2p::qt {

// Valid UTF-8 is taken as UTF-8; anything else is taken byte for byte in
// code page 850, the code page of OS/2 and DOS text in Western Europe, so
// old DOS text reads as it did there.
QString DecodeProgramText(const char* text, size_t len);

// One byte of code page 850 as Unicode.
char16_t Cp850ToUnicode(unsigned char byte);

}  // namespace os2p::qt
