// The list box: a QListView over a model of uniform rows, so a listing of
// any length goes in and paints fast. Items appended one at a time are
// gathered and handed to the view in one batch before anything looks at it.
#include <QAbstractListModel>
#include <QApplication>
#include <QHelpEvent>
#include <QItemSelectionModel>
#include <QListView>
#include <QStyledItemDelegate>
#include <QTimer>
#include <QToolTip>
#include <algorithm>
#include <cstring>

#include "codepage.h"

#include "listitems.h"
#include "qtcontrols.h"
#include "qtinternal.h"
#include "wininternal.h"

namespace os2p::qt {
using namespace os2p::win;

namespace {

// Runs the list box as a Qt model and view driven by messages. Messages reach ListBoxProc, which
// finds the ListState of the window and works on the model's items, while the view knows only the
// first "committed" of them. Appended items wait until a zero timer or a message that needs the
// view calls Flush. Selection changes in the view mark the cached selection as stale and notify
// the owner. CreateListBoxWidget must run first, since without its state every message gets
// default handling.
class ListModel : public QAbstractListModel {
 public:
  ListItems items;
  // Number of rows the view has been told about. It never exceeds the number of items; those
  // beyond it are pending. It may change only between a begin and end call of the model, or the
  // view's idea of the rows goes wrong.
  int committed = 0;
  // True while a timer is due to flush, so that a run of appends starts one timer and not one per
  // item.
  bool flushQueued = false;

  int rowCount(const QModelIndex& parent) const override { return parent.isValid() ? 0 : committed; }

  // The view asks for the index of every row each time it lays the list
  // out; the base class checks each through two more virtual calls.
  QModelIndex index(int row, int column = 0, const QModelIndex& parent = QModelIndex()) const override {
    if (parent.isValid() || column != 0 || row < 0 || row >= committed) return QModelIndex();
    return createIndex(row, 0);
  }

  QVariant data(const QModelIndex& index, int role) const override {
    if ((role != Qt::DisplayRole && role != Qt::ToolTipRole) || !index.isValid() || index.row() >= committed)
      return QVariant();
    // As a text control shows program text: names that are not UTF-8 (a DOS
    // program's) keep their characters apart instead of each becoming U+FFFD.
    std::string_view s = items.Text(size_t(index.row()));
    return DecodeProgramText(s.data(), s.size());
  }

  // Counts pending items too, unlike rowCount.
  int Count() const { return int(items.Size()); }

  void Flush() {
    flushQueued = false;
    int total = Count();
    if (total <= committed) return;
    // Announces all pending items as one insertion. With 3 rows committed and 5 items held, rows 3
    // to 4 are inserted. A timer that fires after an earlier explicit flush finds nothing pending
    // and returns above.
    beginInsertRows(QModelIndex(), committed, total - 1);
    committed = total;
    endInsertRows();
  }

  void Append(std::string_view text) {
    items.Append(text);
    if (!flushQueued) {
      flushQueued = true;
      // With the model as context object, Qt drops the call if the model is destroyed before the
      // timer fires.
      QTimer::singleShot(0, this, [this] { Flush(); });
    }
  }

  void InsertAt(int index, std::string_view text) {
    // Pending items have to be committed first. Otherwise the single row announced below would not
    // account for them, and the view's row count would differ from the items held.
    Flush();
    index = std::clamp(index, 0, committed);
    beginInsertRows(QModelIndex(), index, index);
    items.Insert(size_t(index), text);
    ++committed;
    endInsertRows();
  }

  // The index must be valid; the caller checks it. Flushing first makes sure the view knows the
  // row that is about to go.
  void Remove(int index) {
    Flush();
    beginRemoveRows(QModelIndex(), index, index);
    items.Remove(size_t(index));
    --committed;
    endRemoveRows();
  }

  void Clear() {
    beginResetModel();
    items.Clear();
    committed = 0;
    endResetModel();
  }

  void SetText(int index, std::string_view text) {
    items.SetText(size_t(index), text);
    // A pending row is unknown to the view, so changing it needs no signal; the view reads the new
    // text once the row is committed.
    if (index < committed) emit dataChanged(this->index(index), this->index(index));
  }

  // Inserts many rows under one announcement, so the view updates once. The position must lie
  // between 0 and the item count, which the caller ensures by clamping.
  void InsertBatch(int at, const char* const* texts, size_t count) {
    Flush();
    if (count == 0) return;
    beginInsertRows(QModelIndex(), at, at + int(count) - 1);
    items.InsertBatch(size_t(at), texts, count);
    committed = Count();
    endInsertRows();
  }
};

// Draws an entry too long for the list's width with its middle left out, so
// the end of a path (the file's own name) stays in sight; the whole text
// then shows as a tooltip. Entries that fit get no tooltip.
class EntryDelegate : public QStyledItemDelegate {
 public:
  using QStyledItemDelegate::QStyledItemDelegate;

  bool helpEvent(QHelpEvent* event, QAbstractItemView* view, const QStyleOptionViewItem& option,
                 const QModelIndex& index) override {
    if (event->type() != QEvent::ToolTip || !index.isValid()) {
      return QStyledItemDelegate::helpEvent(event, view, option, index);
    }
    QString text = index.data(Qt::DisplayRole).toString();
    QStyleOptionViewItem shown = option;
    // Only the visible part of the row counts: an entry that runs out of the viewport is treated
    // as too long even if its row rectangle would hold it.
    shown.rect = option.rect.intersected(view->viewport()->rect());
    if (Fits(text, shown)) {
      QToolTip::hideText();
      // Hides a tooltip left from another row and ignores the event, so that none appears for an
      // entry that fits.
      event->ignore();
      return true;
    }
    QToolTip::showText(event->globalPos(), text, view, option.rect);
    return true;
  }

  // The text's width against the room the style leaves it in the part of
  // the row that lies in the window.
  static bool Fits(const QString& text, const QStyleOptionViewItem& option) {
    QStyleOptionViewItem measured = option;
    // The style reserves room for text only when the item says it has some, so the copy is given
    // the text and the flag before it is measured.
    measured.features |= QStyleOptionViewItem::HasDisplay;
    measured.text = text;
    const QWidget* widget = option.widget;
    QStyle* style = widget ? widget->style() : QApplication::style();
    QRect room = style->subElementRect(QStyle::SE_ItemViewItemText, &measured, widget);
    // The style keeps this margin on both sides of the text. With a focus margin of 2 it comes to
    // 3, so in a room of 200 pixels a text of up to 194 fits.
    int margin = style->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, widget) + 1;
    return option.fontMetrics.horizontalAdvance(text) <= room.width() - 2 * margin;
  }
};

// The pointers do not own anything: the view belongs to its parent widget and the model to the
// view. The state is shared between the window and the signal handlers.
struct ListState {
  ListModel* model = nullptr;
  QListView* view = nullptr;
  std::vector<int> selected;  // sorted, valid while !selectionDirty
  bool selectionDirty = true;
  LONG lastSelection = -1;    // the index LM_QUERYSELECTION last answered
};

// Item indexes travel in 16 bits (MPFROM2SHORT) although a listing may be
// longer: an index that matches the low 16 bits of the entry the program
// was just given by LM_QUERYSELECTION means that entry.
LONG Widen(const ListState& s, LONG index) {
  // For example, after LM_QUERYSELECTION answered 70000, a program that keeps 16 bits sends 4464
  // (70000 - 65536), and this turns it back into 70000. Lists of up to 65536 items need no
  // widening, and an index that does not match is returned unchanged.
  if (index >= 0 && index <= 0xffff && s.model->items.Size() > 0x10000 && s.lastSelection > 0xffff &&
      (s.lastSelection & 0xffff) == index)
    return s.lastSelection;
  return index;
}

std::shared_ptr<ListState> State(HWND hwnd) { return ControlState<ListState>(hwnd); }

// LIT_* values travel as 16-bit numbers in mp1 (MPFROMSHORT(LIT_FIRST)) or
// as 32-bit ones (MPFROMLONG): both read as the same negative value.
LONG IndexParam(MPARAM mp) {
  ULONG v = LONGFROMMP(mp);
  // Only 0xfffc to 0xffff are taken as negative, giving -4 to -1. Smaller 16-bit values remain
  // plain indexes.
  if (v >= 0xfffc && v <= 0xffff) return LONG(v) - 0x10000;
  return LONG(v);
}

// Rebuilds the cache only after a change, so a program stepping through a large selection does not
// collect it anew at each step. Qt gives the indexes in no promised order, and LM_QUERYSELECTION's
// binary search needs them sorted.
const std::vector<int>& Selected(ListState& s) {
  if (s.selectionDirty) {
    s.selected.clear();
    for (const QModelIndex& i : s.view->selectionModel()->selectedIndexes()) s.selected.push_back(i.row());
    std::sort(s.selected.begin(), s.selected.end());
    s.selectionDirty = false;
  }
  return s.selected;
}

void Notify(HWND hwnd, USHORT code) {
  HWND owner = WinQueryWindow(hwnd, QW_OWNER);
  if (!owner) owner = WinQueryWindow(hwnd, QW_PARENT);
  WinSendMsg(owner, WM_CONTROL, MPFROM2SHORT(WinQueryWindowUShort(hwnd, QWS_ID), code), MPFROMHWND(hwnd));
}

// Accepts pending items as well. Code that goes on to ask the model for a QModelIndex has to flush
// first, since index() knows committed rows only.
bool ValidIndex(ListState& s, LONG i) { return i >= 0 && size_t(i) < s.model->items.Size(); }

// Cuts the text to fit and always ends it with a zero: "abcdef" with room for 4 gives "abc" and
// the answer 3.
MRESULT CopyText(std::string_view text, size_t max, char* buf) {
  if (!buf || !max) return 0;
  size_t n = std::min(text.size(), max - 1);
  std::memcpy(buf, text.data(), n);
  buf[n] = 0;
  return MRFROMLONG(LONG(n));
}

}  // namespace

QWidget* CreateListBoxWidget(HWND hwnd, ULONG style, QWidget* parent) {
  auto* view = new QListView(parent);
  auto* model = new ListModel;
  model->setParent(view);
  view->setModel(model);
  // Lets the view measure one row and use its height for all, which keeps the layout of long lists
  // fast.
  view->setUniformItemSizes(true);
  view->setTextElideMode(Qt::ElideMiddle);
  view->setItemDelegate(new EntryDelegate(view));
  view->setEditTriggers(QAbstractItemView::NoEditTriggers);
  view->setSelectionMode((style & LS_MULTIPLESEL)   ? QAbstractItemView::MultiSelection
                         : (style & LS_EXTENDEDSEL) ? QAbstractItemView::ExtendedSelection
                                                    : QAbstractItemView::SingleSelection);
  view->setHorizontalScrollBarPolicy((style & LS_HORZSCROLL) ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
  auto state = std::make_shared<ListState>();
  state->model = model;
  state->view = view;
  SetControlState(hwnd, state);
  // The connections share the state: the widget may outlive the window's record.
  std::shared_ptr<ListState> raw = state;
  // Has to follow setModel, which gives the view a new selection model. The handler also runs for
  // selections made through LM_SELECTITEM, so the owner gets LN_SELECT then too.
  QObject::connect(view->selectionModel(), &QItemSelectionModel::selectionChanged, [hwnd, raw] {
    raw->selectionDirty = true;
    HandlerScope scope;
    Notify(hwnd, LN_SELECT);
  });
  // Resets, removals and insertions can change or shift selected rows without a selectionChanged
  // signal, so each of them makes the cached row numbers stale as well.
  QObject::connect(model, &QAbstractItemModel::modelReset, [raw] { raw->selectionDirty = true; });
  QObject::connect(model, &QAbstractItemModel::rowsRemoved, [raw] { raw->selectionDirty = true; });
  QObject::connect(model, &QAbstractItemModel::rowsInserted, [raw] { raw->selectionDirty = true; });
  return view;
}

MRESULT EXPENTRY ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  auto st = State(hwnd);
  if (!st) return WinDefWindowProc(hwnd, msg, mp1, mp2);
  ListModel& m = *st->model;
  switch (msg) {
    case LM_INSERTITEM: {
      LONG where = IndexParam(mp1);
      std::string_view text = mp2 ? static_cast<const char*>(mp2) : "";
      if (where == LIT_END) {
        // The quick path: the item is only stored, and the answer counts it although the view does
        // not know it yet. The other positions commit at once through InsertAt.
        m.Append(text);
        return MRFROMLONG(LONG(m.Count() - 1));
      }
      if (where == LIT_SORTASCENDING || where == LIT_SORTDESCENDING) {
        m.Flush();
        LONG at = LONG(m.items.SortedPlace(text, where == LIT_SORTDESCENDING));
        m.InsertAt(at, text);
        return MRFROMLONG(at);
      }
      // Any other negative position is refused, while one past the end means the end: position 10
      // in a list of 3 inserts at 3.
      if (where < 0) return MRFROMLONG(LIT_ERROR);
      LONG at = std::min<LONG>(where, LONG(m.Count()));
      m.InsertAt(at, text);
      return MRFROMLONG(at);
    }
    case LM_INSERTMULTITEMS: {
      auto* info = static_cast<PLBOXINFO>(mp1);
      auto* texts = static_cast<PSZ*>(mp2);
      // A missing text array is accepted only when there is nothing to insert.
      if (!info || (!texts && info->ulItemCount)) return 0;
      m.Flush();
      LONG at = info->lItemIndex == LIT_END ? LONG(m.Count())
                                            : std::clamp<LONG>(info->lItemIndex, 0, LONG(m.Count()));
      if (info->ulItemCount == 0) return 0;
      m.InsertBatch(at, texts, info->ulItemCount);
      return MRFROMLONG(LONG(info->ulItemCount));
    }
    case LM_DELETEALL:
      m.Clear();
      return MRFROMLONG(TRUE);
    case LM_DELETEITEM: {
      LONG i = IndexParam(mp1);
      // An invalid index removes nothing, and the answer is then the unchanged count.
      if (!ValidIndex(*st, i)) return MRFROMLONG(LONG(m.Count()));
      m.Remove(i);
      return MRFROMLONG(LONG(m.Count()));
    }
    case LM_QUERYITEMCOUNT:
      return MRFROMLONG(LONG(m.Count()));
    case LM_SELECTITEM: {
      m.Flush();
      LONG i = IndexParam(mp1);
      bool select = SHORT1FROMMP(mp2) != 0;
      QItemSelectionModel* sel = st->view->selectionModel();
      if (i == LIT_NONE) {
        sel->clearSelection();
        return MRFROMLONG(TRUE);
      }
      if (!ValidIndex(*st, i)) return MRFROMLONG(FALSE);
      QModelIndex index = m.index(i);
      if (select && st->view->selectionMode() == QAbstractItemView::SingleSelection) {
        sel->select(index, QItemSelectionModel::ClearAndSelect);
        // Moves the keyboard cursor to the row, so that arrow keys go on from it; NoUpdate keeps
        // this from touching the selection again.
        sel->setCurrentIndex(index, QItemSelectionModel::NoUpdate);
      } else {
        sel->select(index, select ? QItemSelectionModel::Select : QItemSelectionModel::Deselect);
      }
      return MRFROMLONG(TRUE);
    }
    case LM_QUERYSELECTION: {
      m.Flush();
      LONG after = IndexParam(mp1);
      const std::vector<int>& sel = Selected(*st);
      if (after != LIT_FIRST) after = Widen(*st, after);
      // Finds the first selected row after the given one. With rows 2, 5 and 9 selected, LIT_FIRST
      // gives 2, then 2 gives 5, 5 gives 9, and 9 gives LIT_NONE. Widening matters here: row 70000
      // handed back as 4464 would otherwise restart the walk among earlier rows.
      auto it = after == LIT_FIRST ? sel.begin() : std::upper_bound(sel.begin(), sel.end(), int(after));
      st->lastSelection = it == sel.end() ? -1 : LONG(*it);
      return MRFROMLONG(it == sel.end() ? LIT_NONE : LONG(*it));
    }
    case LM_QUERYITEMTEXTLENGTH: {
      LONG i = Widen(*st, IndexParam(mp1));
      return MRFROMLONG(ValidIndex(*st, i) ? LONG(m.items.Text(size_t(i)).size()) : LIT_ERROR);
    }
    case LM_QUERYITEMTEXT: {
      // The high half of mp1 holds the buffer size, so only 16 bits are left for the index and
      // longer lists depend on Widen.
      LONG i = Widen(*st, SHORT1FROMMP(mp1));
      if (!ValidIndex(*st, i)) {
        if (mp2 && SHORT2FROMMP(mp1)) *static_cast<char*>(mp2) = 0;
        return 0;
      }
      return CopyText(m.items.Text(size_t(i)), SHORT2FROMMP(mp1), static_cast<char*>(mp2));
    }
    case LM_SETITEMTEXT: {
      LONG i = IndexParam(mp1);
      if (!ValidIndex(*st, i) || !mp2) return MRFROMLONG(FALSE);
      m.SetText(i, static_cast<const char*>(mp2));
      return MRFROMLONG(TRUE);
    }
    case LM_SETITEMHANDLE: {
      LONG i = IndexParam(mp1);
      if (!ValidIndex(*st, i)) return MRFROMLONG(FALSE);
      m.items.SetHandle(size_t(i), LONGFROMMP(mp2));
      return MRFROMLONG(TRUE);
    }
    case LM_QUERYITEMHANDLE: {
      LONG i = IndexParam(mp1);
      return MRFROMLONG(ValidIndex(*st, i) ? m.items.Handle(size_t(i)) : 0);
    }
    case LM_SEARCHSTRING: {
      USHORT flags = SHORT1FROMMP(mp1);
      LONG start = LONG(SHORT(SHORT2FROMMP(mp1)));
      if (!mp2) return MRFROMLONG(LIT_ERROR);
      std::string needle = static_cast<const char*>(mp2);
      auto fold = [&](std::string_view text) {
        std::string s(text);
        if (!(flags & LSS_CASESENSITIVE))
          for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
      };
      std::string n = fold(needle);
      size_t count = m.items.Size();
      for (size_t k = 0; k < count; ++k) {
        // Starts behind the given row, wraps round and tests that row last: with 5 items and start
        // 3 the order is 4, 0, 1, 2, 3. A negative start begins at row 0. An empty list never
        // enters the loop, so there is no division by zero.
        size_t i = (size_t(start < 0 ? -1 : start) + 1 + k) % count;
        std::string s = fold(m.items.Text(i));
        bool hit = (flags & LSS_SUBSTRING) ? s.find(n) != std::string::npos
                   : (flags & LSS_PREFIX)  ? s.compare(0, n.size(), n) == 0
                                           : s == n;
        if (hit) return MRFROMLONG(LONG(i));
      }
      return MRFROMLONG(LIT_NONE);
    }
    case LM_SETTOPINDEX: {
      m.Flush();
      LONG i = IndexParam(mp1);
      if (!ValidIndex(*st, i)) return MRFROMLONG(FALSE);
      st->view->scrollTo(m.index(i), QAbstractItemView::PositionAtTop);
      return MRFROMLONG(TRUE);
    }
    case LM_QUERYTOPINDEX: {
      m.Flush();
      // Probes a point just inside the top left corner; when no row lies there, as in an empty
      // list, the answer is LIT_NONE.
      QModelIndex top = st->view->indexAt(QPoint(1, 1));
      return MRFROMLONG(top.isValid() ? top.row() : LIT_NONE);
    }
    case LM_SETITEMHEIGHT:
      return MRFROMLONG(TRUE);
    case WM_CHAR: {
      USHORT fs = SHORT1FROMMP(mp1), vk = SHORT2FROMMP(mp2);
      if ((fs & KC_VIRTUALKEY) && (vk == VK_NEWLINE || vk == VK_ENTER)) {
        // Only the key press notifies, or each Enter would report twice. The release is still
        // consumed, so the widget sees neither.
        if (!(fs & KC_KEYUP)) Notify(hwnd, LN_ENTER);
        return MRFROMLONG(TRUE);
      }
      if ((fs & KC_VIRTUALKEY) && (vk == VK_ESC || vk == VK_TAB || vk == VK_BACKTAB)) {
        HWND owner = WinQueryWindow(hwnd, QW_OWNER);
        return owner ? WinSendMsg(owner, WM_CHAR, mp1, mp2) : 0;
      }
      // The view must know all rows before it handles the key; otherwise End would stop short of
      // items just appended.
      m.Flush();
      // The cursor of a PM list box starts on its first item, so the first
      // End or Down moves on from there; Qt's view would only land on it.
      if (!st->view->currentIndex().isValid() && m.committed > 0)
        st->view->selectionModel()->setCurrentIndex(m.index(0), QItemSelectionModel::NoUpdate);
      PassToNative(hwnd);
      return MRFROMLONG(TRUE);
    }
    case WM_BUTTON1DBLCLK:
      PassToNative(hwnd);
      Notify(hwnd, LN_ENTER);
      return MRFROMLONG(TRUE);
    case WM_SETFOCUS:
      Notify(hwnd, SHORT1FROMMP(mp2) ? LN_SETFOCUS : LN_KILLFOCUS);
      return 0;
    case WM_QUERYDLGCODE:
      return 0;
    default:
      if ((msg >= WM_MOUSEFIRST && msg <= WM_MOUSELAST)) {
        // Commits pending rows before the view works out which row lies under the mouse.
        m.Flush();
        PassToNative(hwnd);
        return MRFROMLONG(TRUE);
      }
      return WinDefWindowProc(hwnd, msg, mp1, mp2);
  }
}

}  // namespace os2p::qt
