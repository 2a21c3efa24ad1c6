// The multi-line entry field's text in a QTextDocument. A QTextDocument
// spends about two microseconds and a few hundred bytes on every block, so
// text the program hands over goes in with a few dozen lines to a block,
// lines within a block ended by a line separator (U+2028), which the text
// layout breaks on and the document's plain text gives back as a line feed.
// Either way a line end is one character. The plain text layout counts an
// unlaid block as one line; it is told how many lines each block holds, so
// the scroll bar spans the whole text before any of it is drawn.
#pragma once

#include <QString>
#include <QTextCursor>
#include <cstddef>

class QTextDocument;
class QTextBlock;

namespace os2p::qt {

// Inserts program text (UTF-8 or code page 850; CR LF, LF and CR line ends)
// at the cursor, in place of its selection, as one edit; returns the number
// of characters inserted. The cursor ends after them.
qsizetype InsertProgramText(QTextCursor& cursor, const char* text, size_t len);

// Tells the layout how many lines every block holds, after something (a new
// width) has made it forget.
void RecountLines(QTextDocument* doc);

// Lines as the user sees them without wrapping: every line end starts one.
long LineCount(const QTextDocument* doc);
long LineOfPosition(const QTextDocument* doc, long position);
long PositionOfLine(const QTextDocument* doc, long line);  // -1: no such line

// The first occurrence of needle that starts at or after start and ends at or
// before stop, as a position; -1 when there is none.
long FindForward(const QTextDocument* doc, const QString& needle, long start, long stop,
                 Qt::CaseSensitivity cs);

}  // namespace os2p::qt
