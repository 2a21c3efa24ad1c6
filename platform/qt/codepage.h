// Text that a program hands to a text control, as the control shows it.
#pragma once

#include <QByteArrayView>
#include <QString>
#include <QStringDecoder>
#include <cstddef>

namespace os2p::qt {

// Valid UTF-8 is taken as UTF-8; anything else is taken byte for byte in
// code page 850, the code page of OS/2 and DOS text in Western Europe, so
// old DOS text reads as it did there.
QString DecodeProgramText(const char* text, size_t len);

// The same choice made once for a whole text, which is then decoded piece by
// piece (a piece ends where a character does, at a line end for instance),
// so a large text never needs a second whole copy while it is converted.
class ProgramTextDecoder {
 public:
  explicit ProgramTextDecoder(QByteArrayView whole);
  // Replaces out's characters with the piece's.
  void Decode(QByteArrayView piece, QString& out);

 private:
  bool utf8_;
  QStringDecoder decoder_;
};

// One byte of code page 850 as Unicode.
char16_t Cp850ToUnicode(unsigned char byte);

}  // namespace os2p::qt
