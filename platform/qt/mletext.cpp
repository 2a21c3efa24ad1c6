// Program text into the multi-line entry field's document, and the field's
// lines and search over it.
#include "mletext.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>
#include <QTextDocument>
#include <algorithm>

#include "codepage.h"

namespace os2p::qt {
namespace {

// Enough lines that the document's cost per block is small beside the text,
// few enough that laying out the block on screen stays quick.
constexpr int kLinesPerBlock = 64;

constexpr char16_t kLineSeparator = QChar::LineSeparator;

bool IsLineEnd(QChar c) {
  return c == QLatin1Char('\n') || c == QChar::LineSeparator || c == QChar::ParagraphSeparator;
}

// Where the piece that starts at `at` ends: after its last line's line end
// (CR LF taken whole), or at the end of the text.
size_t EndOfPiece(const char* text, size_t len, size_t at) {
  int lines = 0;
  while (at < len) {
    char c = text[at++];
    if (c == '\r') {
      if (at < len && text[at] == '\n') at++;
    } else if (c != '\n') {
      continue;
    }
    if (++lines == kLinesPerBlock) break;
  }
  return at;
}

// In place: every line end (CR LF, LF, CR) becomes a line separator, except
// the piece's own last line end, which ends the block.
void JoinLines(QString& piece) {
  QChar* out = piece.data();
  const QChar* in = out;
  const QChar* end = out + piece.size();
  QChar* to = out;
  bool endsWithLineEnd = false;
  while (in < end) {
    QChar c = *in++;
    endsWithLineEnd = c == QLatin1Char('\r') || c == QLatin1Char('\n');
    if (!endsWithLineEnd) {
      *to++ = c;
      continue;
    }
    if (c == QLatin1Char('\r') && in < end && *in == QLatin1Char('\n')) in++;
    *to++ = QChar(kLineSeparator);
  }
  if (endsWithLineEnd) to[-1] = QLatin1Char('\n');
  piece.truncate(qsizetype(to - out));
}

int LinesIn(const QTextBlock& block) {
  return 1 + int(block.text().count(QChar(kLineSeparator)));
}

void RecountBlocks(QTextBlock block, const QTextBlock& last) {
  for (; block.isValid(); block = block.next()) {
    // A block laid out wrapped may show more lines than it holds.
    block.setLineCount(std::max(block.lineCount(), LinesIn(block)));
    if (block == last) break;
  }
}

void AnnounceSize(QTextDocument* doc) {
  QAbstractTextDocumentLayout* layout = doc->documentLayout();
  emit layout->documentSizeChanged(layout->documentSize());
}

}  // namespace

qsizetype InsertProgramText(QTextCursor& cursor, const char* text, size_t len) {
  QByteArrayView all(text, qsizetype(len));
  ProgramTextDecoder decoder(all);
  cursor.beginEditBlock();
  cursor.removeSelectedText();
  int firstBlock = cursor.blockNumber();
  qsizetype inserted = 0;
  QString piece;
  for (size_t at = 0; at < len;) {
    size_t end = EndOfPiece(text, len, at);
    decoder.Decode(all.sliced(qsizetype(at), qsizetype(end - at)), piece);
    JoinLines(piece);
    cursor.insertText(piece);
    inserted += piece.size();
    at = end;
  }
  cursor.endEditBlock();
  QTextDocument* doc = cursor.document();
  RecountBlocks(doc->findBlockByNumber(firstBlock), cursor.block());
  AnnounceSize(doc);
  return inserted;
}

void RecountLines(QTextDocument* doc) {
  RecountBlocks(doc->firstBlock(), doc->lastBlock());
  AnnounceSize(doc);
}

long LineCount(const QTextDocument* doc) {
  long lines = 0;
  for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) lines += LinesIn(b);
  return lines;
}

long LineOfPosition(const QTextDocument* doc, long position) {
  QTextBlock at = doc->findBlock(int(position));
  if (!at.isValid()) at = doc->lastBlock();
  long line = 0;
  for (QTextBlock b = doc->firstBlock(); b != at; b = b.next()) line += LinesIn(b);
  QString text = at.text();
  qsizetype before = std::clamp<qsizetype>(position - at.position(), 0, text.size());
  return line + long(QStringView(text).first(before).count(QChar(kLineSeparator)));
}

long PositionOfLine(const QTextDocument* doc, long line) {
  if (line < 0) return -1;
  for (QTextBlock b = doc->firstBlock(); b.isValid(); b = b.next()) {
    int lines = LinesIn(b);
    if (line >= lines) {
      line -= lines;
      continue;
    }
    QString text = b.text();
    qsizetype at = 0;
    while (line-- > 0) at = text.indexOf(QChar(kLineSeparator), at) + 1;
    return b.position() + long(at);
  }
  return -1;
}

long FindForward(const QTextDocument* doc, const QString& needle, long start, long stop,
                 Qt::CaseSensitivity cs) {
  if (needle.isEmpty() || start > stop) return -1;
  // A text with a line end may run over blocks: that one is looked for in
  // the whole text, everything else block by block, without a copy of it all.
  if (std::any_of(needle.begin(), needle.end(), IsLineEnd)) {
    QString all = doc->toPlainText();
    qsizetype at = all.indexOf(needle, start, cs);
    return at >= 0 && at + needle.size() <= stop ? long(at) : -1;
  }
  for (QTextBlock b = doc->findBlock(int(start)); b.isValid() && b.position() < stop; b = b.next()) {
    qsizetype from = std::max<qsizetype>(0, start - b.position());
    qsizetype at = b.text().indexOf(needle, from, cs);
    if (at < 0) continue;
    long found = b.position() + long(at);
    return found + needle.size() <= stop ? found : -1;
  }
  return -1;
}

}  // namespace os2p::qt
