// The multi-line entry field on a QPlainTextEdit. Positions (IPT) count
// characters of the text, a line end counting as one.
#include <QClipboard>
#include <QGuiApplication>
#include <QPlainTextEdit>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <algorithm>
#include <cstring>

#include "codepage.h"
#include "mletext.h"
#include "qtcontrols.h"
#include "qtinternal.h"
#include "wininternal.h"

namespace os2p::qt {
using namespace os2p::win;

namespace {

// Runs a multi-line text field whose text, undo history and cursor live in the Qt widget.
// CreateMleWidget builds the widget from the style bits and attaches a small shared state holding
// the changed flag. MleProc then answers window messages by looking the widget up again from its
// handle and reading or editing its document. Text from the program goes in through SetProgramText
// or at the cursor, while searches normalise their needle first so that its length agrees with
// document positions.
QPlainTextEdit* Edit(HWND hwnd) { return qobject_cast<QPlainTextEdit*>(WidgetOf(hwnd)); }

// Text from the program, in UTF-8 or else code page 850; CR LF and lone CR
// end lines as LF does.
QString FromProgramText(const char* text, size_t len) {
  QString s = DecodeProgramText(text, len);
  // Pairs must go first: replacing lone CRs first would turn each CR LF into two line ends.
  // "a\r\nb" is 4 bytes and becomes 3 characters.
  s.replace(QLatin1String("\r\n"), QLatin1String("\n"));
  s.replace(QLatin1Char('\r'), QLatin1Char('\n'));
  return s;
}

// The plain text edit, keeping the layout's count of every block's lines
// (see mletext.h) when a new width makes the layout forget them, and the
// view on the line it showed.
class MleEdit : public QPlainTextEdit {
 public:
  using QPlainTextEdit::QPlainTextEdit;

 protected:
  void resizeEvent(QResizeEvent* event) override {
    // With the width unchanged no line wraps differently, so the counts stay good.
    if (event->oldSize().width() == event->size().width()) {
      QPlainTextEdit::resizeEvent(event);
      return;
    }
    QTextBlock top = firstVisibleBlock();
    int topBlock = top.blockNumber();
    int lineInBlock = verticalScrollBar()->value() - top.firstLineNumber();
    QPlainTextEdit::resizeEvent(event);
    RecountLines(document());
    QTextBlock back = document()->findBlockByNumber(topBlock);
    if (back.isValid()) verticalScrollBar()->setValue(back.firstLineNumber() + std::max(0, lineInBlock));
  }
};

// The whole text replaced, as a new text: no undo back to the old one, the
// cursor at the start.
LONG SetProgramText(QPlainTextEdit* e, const char* text, size_t len) {
  QTextDocument* doc = e->document();
  bool undo = doc->isUndoRedoEnabled();
  e->clear();
  // Turning undo off empties the undo stack and keeps the insertion out of it. The earlier setting
  // is restored afterwards, so a field made with MLS_DISABLEUNDO stays without undo.
  doc->setUndoRedoEnabled(false);
  QTextCursor cursor(doc);
  qsizetype inserted = InsertProgramText(cursor, text, len);
  doc->setUndoRedoEnabled(undo);
  e->setTextCursor(QTextCursor(doc));
  return LONG(inserted);
}

// Qt counts the separator that ends the last block, so an empty document reports 1 and has length
// 0.
LONG Length(QPlainTextEdit* e) { return LONG(e->document()->characterCount() - 1); }

struct MleState {
  bool changed = false;
};

}  // namespace

QWidget* CreateMleWidget(HWND hwnd, ULONG style, QWidget* parent) {
  auto* e = new MleEdit(parent);
  e->setReadOnly(style & MLS_READONLY);
  e->setLineWrapMode((style & MLS_WORDWRAP) ? QPlainTextEdit::WidgetWidth : QPlainTextEdit::NoWrap);
  e->setVerticalScrollBarPolicy((style & MLS_VSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  e->setHorizontalScrollBarPolicy((style & MLS_HSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  e->setFrameShape((style & MLS_BORDER) ? QFrame::StyledPanel : QFrame::NoFrame);
  e->setTabChangesFocus(style & MLS_IGNORETAB);
  e->setUndoRedoEnabled(!(style & MLS_DISABLEUNDO));
  auto state = std::make_shared<MleState>();
  SetControlState(hwnd, state);
  // The lambda shares ownership of the state, so the flag lives as long as the connection. Text
  // set by the program raises it too; MLM_SETCHANGED can lower it.
  QObject::connect(e, &QPlainTextEdit::textChanged, [hwnd, state] { state->changed = true; });
  SetTextProvider(hwnd, [hwnd] {
    QPlainTextEdit* e = Edit(hwnd);
    return e ? ToPm(e->toPlainText()) : std::string();
  });
  return e;
}

MRESULT EXPENTRY MleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  QPlainTextEdit* e = Edit(hwnd);
  if (!e) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  switch (msg) {
    case WM_CREATE: {
      std::string text = RecordText(hwnd);
      if (!text.empty()) SetProgramText(e, text.data(), text.size());
      return 0;
    }
    case WM_SETWINDOWPARAMS: {
      auto* wp = static_cast<PWNDPARAMS>(mp1);
      if (wp && (wp->fsStatus & WPM_TEXT)) {
        // A null pointer with WPM_TEXT set counts as empty text and clears the field.
        const char* t = wp->pszText ? wp->pszText : "";
        SetProgramText(e, t, std::strlen(t));
      }
      return MRFROMLONG(TRUE);
    }
    case MLM_SETREADONLY: {
      bool was = e->isReadOnly();
      e->setReadOnly(SHORT1FROMMP(mp1) != 0);
      return MRFROMLONG(was);
    }
    case MLM_QUERYREADONLY:
      return MRFROMLONG(e->isReadOnly());
    case MLM_INSERT: {
      if (!mp1) return 0;
      const char* t = static_cast<const char*>(mp1);
      // Into an empty field (a whole file, as a viewer loads it) the text
      // goes in as a new text.
      if (e->document()->isEmpty()) return MRFROMLONG(SetProgramText(e, t, std::strlen(t)));
      // textCursor() returns a copy, so the cursor has to be set back on the widget after the
      // insertion.
      QTextCursor cursor = e->textCursor();
      LONG cch = LONG(InsertProgramText(cursor, t, std::strlen(t)));
      e->setTextCursor(cursor);
      return MRFROMLONG(cch);
    }
    case MLM_SETSEL: {
      LONG len = Length(e);
      // Both ends are clamped to the text, because Qt refuses a position outside it. In a text of
      // 10 characters, 4 and 500 select from 4 to 10.
      LONG anchor = std::clamp<LONG>(LONG(LONGFROMMP(mp1)), 0, len);
      LONG cursor = std::clamp<LONG>(LONG(LONGFROMMP(mp2)), 0, len);
      QTextCursor c = e->textCursor();
      c.setPosition(anchor);
      c.setPosition(cursor, QTextCursor::KeepAnchor);
      e->setTextCursor(c);
      return MRFROMLONG(TRUE);
    }
    case MLM_QUERYSEL: {
      QTextCursor c = e->textCursor();
      LONG anchor = c.anchor(), cursor = c.position();
      // Anchor and cursor keep the direction of the selection: one dragged back from 9 to 4 has
      // anchor 9 and cursor 4, but minimum 4 and maximum 9.
      switch (SHORT1FROMMP(mp1)) {
        case MLFQS_MINSEL: return MRFROMLONG(std::min(anchor, cursor));
        case MLFQS_MAXSEL: return MRFROMLONG(std::max(anchor, cursor));
        case MLFQS_ANCHORSEL: return MRFROMLONG(anchor);
        case MLFQS_CURSORSEL: return MRFROMLONG(cursor);
        default: return MRFROM2SHORT(std::min(anchor, cursor), std::max(anchor, cursor));
      }
    }
    case MLM_QUERYTEXTLENGTH:
      return MRFROMLONG(Length(e));
    case MLM_QUERYLINECOUNT:
      return MRFROMLONG(LineCount(e->document()));
    case MLM_LINEFROMCHAR:
      return MRFROMLONG(LineOfPosition(e->document(), LONG(LONGFROMMP(mp1))));
    case MLM_CHARFROMLINE:
      return MRFROMLONG(PositionOfLine(e->document(), LONG(LONGFROMMP(mp1))));
    case MLM_COPY:
      e->copy();
      return MRFROMLONG(e->textCursor().hasSelection());
    case MLM_CUT:
      e->cut();
      return 0;
    case MLM_PASTE:
      e->paste();
      return 0;
    case MLM_CLEAR:
      e->textCursor().removeSelectedText();
      return 0;
    case MLM_QUERYCHANGED: {
      auto st = ControlState<MleState>(hwnd);
      return MRFROMLONG(st && st->changed);
    }
    case MLM_SETCHANGED: {
      auto st = ControlState<MleState>(hwnd);
      bool was = st && st->changed;
      if (st) st->changed = SHORT1FROMMP(mp1) != 0;
      return MRFROMLONG(was);
    }
    case MLM_SEARCH: {
      auto* sd = static_cast<PMLE_SEARCHDATA>(mp2);
      if (!sd || !sd->pchFind || sd->cchFind <= 0) return MRFROMLONG(FALSE);
      ULONG flags = LONGFROMMP(mp1);
      QString needle = FromProgramText(sd->pchFind, size_t(sd->cchFind));
      LONG length = Length(e);
      // A negative start means the cursor position, and a negative stop the end of the text.
      LONG start = sd->iptStart < 0 ? LONG(e->textCursor().position()) : sd->iptStart;
      LONG stop = sd->iptStop < 0 ? length : std::min<LONG>(sd->iptStop, length);
      Qt::CaseSensitivity cs = (flags & MLFSEARCH_CASESENSITIVE) ? Qt::CaseSensitive : Qt::CaseInsensitive;
      long at = FindForward(e->document(), needle, start, stop, cs);
      if (at < 0) return MRFROMLONG(FALSE);
      // iptStart is input and output: the match position overwrites where the search began. On
      // failure the structure is left untouched.
      sd->iptStart = LONG(at);
      sd->cchFound = USHORT(needle.size());
      if (flags & MLFSEARCH_SELECTMATCH) {
        QTextCursor c = e->textCursor();
        c.setPosition(int(at));
        // The cursor ends up behind the match: one of 3 characters at 12 leaves it at 15, where a
        // search with a negative start would continue.
        c.setPosition(int(at + needle.size()), QTextCursor::KeepAnchor);
        e->setTextCursor(c);
        e->ensureCursorVisible();
      }
      return MRFROMLONG(TRUE);
    }
    case WM_QUERYDLGCODE:
      return MRFROMLONG(DLGC_MLE);
    case WM_CHAR: {
      USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
      // Esc, and Tab when it moves the focus, go to the owner instead of the edit widget, and the
      // owner's reply is returned. The key code is looked at only when KC_VIRTUALKEY is set.
      if ((fs & KC_VIRTUALKEY) && (vk == VK_ESC || ((vk == VK_TAB || vk == VK_BACKTAB) && e->tabChangesFocus()))) {
        HWND owner = WinQueryWindow(hwnd, QW_OWNER);
        return owner ? WinSendMsg(owner, WM_CHAR, mp1, mp2) : 0;
      }
      PassToNative(hwnd);
      return MRFROMLONG(TRUE);
    }
    default:
      if (msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST) {
        PassToNative(hwnd);
        return MRFROMLONG(TRUE);
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace os2p::qt
