// The multi-line entry field with a text of many lines, as a viewer loads a
// file: the text comes back as shown whatever its line ends, and lines,
// Copy, search and the scroll bar hold across the document's blocks.
#include <QApplication>
#include <QClipboard>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <string>
#include <vector>

#include "codepage.h"
#include "wintest.h"

using namespace wintest;
using os2p::qt::WidgetOf;

namespace {

constexpr int kLines = 300;

// Line k reads "Line k word<k>"; it ends with CR LF, LF or CR in turn, so
// every kind of line end falls inside blocks and at their ends.
struct Text {
  std::string bytes;           // as the program hands it over
  QString shown;               // as the field shows it
  std::vector<LONG> starts;    // where each line starts in the shown text
};

Text ManyLines(int lines = kLines) {
  static const char* ends[] = {"\r\n", "\n", "\r"};
  Text t;
  for (int k = 0; k < lines; k++) {
    t.starts.push_back(LONG(t.shown.size()));
    std::string line = "Line " + std::to_string(k) + " word" + std::to_string(k);
    t.bytes += line + ends[k % 3];
    // Whatever bytes ended the line, the shown text gets a single '\n'; a CR LF therefore takes
    // two bytes but one position.
    t.shown += QString::fromStdString(line) + '\n';
  }
  t.starts.push_back(LONG(t.shown.size()));  // the empty line after the last line end
  return t;
}

// A frame with a multi-line entry field in it, reached two ways: by window messages through mle,
// as a program would, and by the Qt widget through edit, to see what is really displayed. Both
// count positions in the shown text, so their answers can be compared directly.
struct Field {
  HWND frame = 0, client = 0, mle = 0;
  QPlainTextEdit* edit = nullptr;
  explicit Field(ULONG readOnly = TRUE) {
    WinRegisterClass(Hab(), "MleTestClient", WinDefWindowProc, CS_SIZEREDRAW, 4);
    ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "MleTestClient", "MLE", 0, 0, 1, &client);
    WinSetWindowPos(frame, HWND_TOP, 50, 50, 500, 400, SWP_SIZE | SWP_MOVE | SWP_SHOW | SWP_ACTIVATE);
    mle = WinCreateWindow(client, WC_MLE, "", WS_VISIBLE | MLS_BORDER | MLS_VSCROLL | MLS_HSCROLL, 0, 0, 400,
                          300, client, HWND_TOP, 7, nullptr, nullptr);
    edit = qobject_cast<QPlainTextEdit*>(WidgetOf(mle));
    WinSendMsg(mle, MLM_SETREADONLY, MPFROMSHORT(readOnly), 0);
    Pump();
  }
  // Destroying the frame takes its child windows with it, so edit must not be used afterwards.
  ~Field() { WinDestroyWindow(frame); }
  // The reply is made signed so that an answer of -1, as for a line that does not exist, compares
  // as -1.
  LONG Send(ULONG msg, LONG a = 0, LONG b = 0) {
    return LONG(LONGFROMMR(WinSendMsg(mle, msg, MPFROMLONG(a), MPFROMLONG(b))));
  }
  void Load(const std::string& bytes) {
    WinSendMsg(mle, MLM_INSERT, MPFROMP(bytes.c_str()), 0);
    // An insertion leaves the cursor behind the inserted text; putting it back at 0 lets searches
    // and scrolling begin at the top.
    Send(MLM_SETSEL, 0, 0);
    Pump();
  }
  LONG Search(const std::string& what, ULONG flags, LONG stop = -1) {
    MLE_SEARCHDATA sd{};
    sd.cb = 28;
    sd.pchFind = const_cast<PCHAR>(what.c_str());
    sd.cchFind = SHORT(what.size());
    // On the way in, -1 means from the cursor; after a match the same field holds where the match
    // starts, which is what gets returned.
    sd.iptStart = -1;
    sd.iptStop = stop;
    bool found = WinSendMsg(mle, MLM_SEARCH, MPFROMLONG(flags | MLFSEARCH_SELECTMATCH), &sd) != 0;
    return found ? sd.iptStart : -1;
  }
  QString Copied(LONG from, LONG to) {
    // Emptied first, so that a copy that does nothing gives "" and not the text of the case
    // before.
    QApplication::clipboard()->clear();
    Send(MLM_SETSEL, from, to);
    Send(MLM_COPY);
    return QApplication::clipboard()->text();
  }
  // The line the view starts with, and whether every line can be scrolled to.
  LONG TopLine() { return Send(MLM_LINEFROMCHAR, edit->cursorForPosition(QPoint(1, 1)).position()); }
  bool ScrollsOverEveryLine(int lines) {
    QScrollBar* bar = edit->verticalScrollBar();
    // The bar counts lines: with 301 lines and a page of 20, its maximum has to be 281.
    return bar->maximum() + bar->pageStep() == lines;
  }
};

TEST(MleManyLines, TextLinesAndPositionsAsShownWhateverTheLineEnds) {
  Field f;
  Text t = ManyLines();
  f.Load(t.bytes);
  ASSERT_LT(f.edit->document()->blockCount(), kLines / 2)
      << "the text is held several lines to a block, so these cases cross blocks too";
  EXPECT_EQ(f.edit->toPlainText(), t.shown);
  EXPECT_EQ(f.Send(MLM_QUERYTEXTLENGTH), LONG(t.shown.size()));
  EXPECT_EQ(f.Send(MLM_QUERYLINECOUNT), kLines + 1);
  // Runs up to and including kLines, because the empty line after the last line end has a number
  // and a start too.
  for (int k = 0; k <= kLines; k++) {
    EXPECT_EQ(f.Send(MLM_CHARFROMLINE, k), t.starts[size_t(k)]) << k;
    EXPECT_EQ(f.Send(MLM_LINEFROMCHAR, t.starts[size_t(k)]), k) << k;
    if (k < kLines) {
      EXPECT_EQ(f.Send(MLM_LINEFROMCHAR, t.starts[size_t(k) + 1] - 1), k) << "its line end, " << k;
    }
  }
  EXPECT_EQ(f.Send(MLM_CHARFROMLINE, kLines + 1), -1);
  char buf[16];
  EXPECT_EQ(WinQueryWindowText(f.mle, sizeof buf, buf), 15);
  EXPECT_STREQ(buf, "Line 0 word0\nLi");
}

TEST(MleManyLines, CopyGivesTheShownTextAcrossLineEndsAndBlocks) {
  Field f;
  Text t = ManyLines();
  f.Load(t.bytes);
  auto at = [&](int line, int column) { return t.starts[size_t(line)] + column; };
  struct Case {
    const char* what;
    LONG from, to;
  } cases[] = {
      {"a CR-only line end alone", at(3, 0) - 1, at(3, 0)},
      {"over a CR-only line end", at(2, 5), at(3, 4)},
      {"over a CR LF line end", at(0, 5), at(1, 4)},
      {"backwards over several lines", at(9, 2), at(5, 7)},
      {"over every block", at(1, 0), at(kLines - 1, 3)},
      {"everything", 0, LONG(t.shown.size())},
  };
  for (const Case& c : cases) {
    // The field gets the ends in the order given, cursor before anchor in the backwards case; only
    // the expected slice needs them sorted.
    LONG lo = std::min(c.from, c.to), hi = std::max(c.from, c.to);
    EXPECT_EQ(f.Copied(c.from, c.to), t.shown.mid(lo, hi - lo)) << c.what;
  }
}

TEST(MleManyLines, SearchFindsEveryLinesWordFromTheCursorInEitherCase) {
  Field f;
  Text t = ManyLines();
  f.Load(t.bytes);
  for (int k = 0; k < kLines; k++) {
    std::string upper = "WORD" + std::to_string(k);
    LONG where = t.starts[size_t(k)] + LONG(("Line " + std::to_string(k) + " ").size());
    f.Send(MLM_SETSEL, 0, 0);
    EXPECT_EQ(f.Search(upper, 0), where) << k;
    EXPECT_EQ(f.Send(MLM_QUERYSEL, MLFQS_CURSORSEL), where + LONG(upper.size())) << "selected, " << k;
    f.Send(MLM_SETSEL, 0, 0);
    EXPECT_EQ(f.Search(upper, MLFSEARCH_CASESENSITIVE), -1) << k;
    // A line end in the text looked for matches the line end shown.
    f.Send(MLM_SETSEL, 0, 0);
    if (k + 1 < kLines) {
      // The pattern has CR LF for every k, though two lines in three ended in a bare LF or CR when
      // loaded. The last line is left out because no "Line" follows it.
      EXPECT_EQ(f.Search("word" + std::to_string(k) + "\r\nLine", MLFSEARCH_CASESENSITIVE), where) << k;
    }
  }
  // From the cursor on, and never past the end given.
  f.Send(MLM_SETSEL, t.starts[200], t.starts[200]);
  EXPECT_EQ(f.Search("word10", 0), -1) << "word10 and word100 to word109 are all before the cursor";
  EXPECT_EQ(f.Search("word2", 0), t.starts[200] + 9);
  f.Send(MLM_SETSEL, 0, 0);
  // The word covers offsets 9 to 15 of its line, so a stop at 14 cuts it while a stop at 16, just
  // behind it, lets it match.
  EXPECT_EQ(f.Search("word299", 0, t.starts[299] + 14), -1) << "cut by the end";
  EXPECT_EQ(f.Search("word299", 0, t.starts[299] + 16), t.starts[299] + 9);
}

TEST(MleManyLines, TheScrollBarSpansEveryLineAlsoAfterANewWidthAndKeepsItsLine) {
  Field f;
  Text t = ManyLines();
  f.Load(t.bytes);
  EXPECT_TRUE(f.ScrollsOverEveryLine(kLines + 1)) << f.edit->verticalScrollBar()->maximum();
  f.edit->verticalScrollBar()->setValue(200);
  Pump();
  EXPECT_EQ(f.TopLine(), 200);
  // Narrower, then wider than the 400 the field was created with; the line at the top must survive
  // both.
  for (LONG cx : {250, 450}) {
    WinSetWindowPos(f.mle, HWND_TOP, 0, 0, cx, 300, SWP_SIZE);
    Pump();
    EXPECT_TRUE(f.ScrollsOverEveryLine(kLines + 1)) << cx << ": " << f.edit->verticalScrollBar()->maximum();
    EXPECT_EQ(f.TopLine(), 200) << cx;
  }
  f.edit->verticalScrollBar()->setValue(f.edit->verticalScrollBar()->maximum());
  Pump();
  // The bottom row is the empty last line, so a point just above the viewport's lower edge gives
  // the very end of the text.
  EXPECT_EQ(f.edit->cursorForPosition(QPoint(1, f.edit->viewport()->height() - 2)).position(),
            LONG(t.shown.size()))
      << "the last line is the bottom one at the end";
  // A new text while the scroll bar is already there (no new width).
  Text more = ManyLines(2 * kLines);
  WinSetWindowText(f.mle, more.bytes.c_str());
  Pump();
  EXPECT_EQ(f.edit->toPlainText(), more.shown);
  EXPECT_TRUE(f.ScrollsOverEveryLine(2 * kLines + 1)) << f.edit->verticalScrollBar()->maximum();
}

TEST(MleManyLines, TabsLineUpOnEveryLineOfABlock) {
  Field f;
  std::string bytes;
  for (int k = 0; k < 40; k++) bytes += std::string(size_t(k % 5), 'x') + "\tend\r\n";
  f.Load(bytes);
  // With one line to a block, the tabs of lines sharing a block would go untested.
  ASSERT_LT(f.edit->document()->blockCount(), 40);
  auto xOfEnd = [&](int line) {
    QTextCursor c(f.edit->document());
    c.setPosition(int(f.Send(MLM_CHARFROMLINE, line)) + line % 5 + 1);
    return f.edit->cursorRect(c).x();
  };
  for (int k = 1; k < 40; k++) EXPECT_EQ(xOfEnd(k), xOfEnd(0)) << k;
}

TEST(MleManyLines, CodePage850WhenOnlyTheLastLineIsNoUtf8) {
  Field f;
  std::string bytes;
  for (int k = 0; k < 200; k++) bytes += "caf\xc3\xa9\r\n";
  // A lone 0x82 is not valid UTF-8, and that one byte decides for the whole text: the 200 lines
  // before it, valid by themselves, must then show byte by byte, each "caf\xc3\xa9" as five
  // characters instead of four.
  bytes += "caf\x82";
  f.Load(bytes);
  QString expected;
  for (char c : bytes) {
    if (c == '\r') continue;
    // The cast keeps bytes from 0x80 up from turning negative where char is signed.
    expected += QChar(os2p::qt::Cp850ToUnicode(static_cast<unsigned char>(c)));
  }
  EXPECT_EQ(f.edit->toPlainText(), expected);
}

TEST(MleManyLines, AnEditableFieldTakesTextAtTheCursorAndANewTextAtTheStart) {
  Field f(FALSE);
  f.Load("first\r\nlast");
  // Position 6 is the start of "last", since the CR LF after "first" counts once.
  f.Send(MLM_SETSEL, 6, 6);
  std::string more = "one\rtwo\r\n";
  EXPECT_EQ(LONG(LONGFROMMR(WinSendMsg(f.mle, MLM_INSERT, MPFROMP(more.c_str()), 0))), 8);
  EXPECT_EQ(f.edit->toPlainText(), QString("first\none\ntwo\nlast"));
  EXPECT_EQ(f.Send(MLM_QUERYSEL, MLFQS_CURSORSEL), 14) << "after what was inserted";
  EXPECT_EQ(f.Send(MLM_QUERYLINECOUNT), 4);
  EXPECT_EQ(f.Send(MLM_CHARFROMLINE, 3), 14);
  WinSetWindowText(f.mle, "new\ntext");
  EXPECT_EQ(f.edit->toPlainText(), QString("new\ntext"));
  EXPECT_EQ(f.Send(MLM_QUERYSEL, MLFQS_CURSORSEL), 0) << "a new text starts at its start";
}

}  // namespace
