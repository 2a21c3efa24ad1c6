// The list box's item store and how it shows entries too long for it.
#include <QAbstractItemModel>
#include <QHelpEvent>
#include <QImage>
#include <QListView>
#include <QToolTip>
#include <random>

#include "listitems.h"
#include "wintest.h"

using namespace wintest;
using os2p::qt::ListItems;
using os2p::qt::WidgetOf;

namespace {

std::vector<std::string> Texts(const ListItems& items) {
  std::vector<std::string> out;
  for (size_t i = 0; i < items.Size(); ++i) out.emplace_back(items.Text(i));
  return out;
}

// Random edits against a plain vector of strings: after every step the
// arena's items, texts and handles are the vector's, also across the
// compactions that many replacements and removals set off.
TEST(ListItems, EveryEditKeepsTextsAndHandlesAsAPlainListWould) {
  ListItems items;
  std::vector<std::string> texts;
  std::vector<ULONG> handles;
  std::mt19937 random(7);
  auto text = [&](int n) { return "entry " + std::to_string(n) + std::string(size_t(n % 97), 'x'); };
  for (int step = 0; step < 20000; ++step) {
    size_t size = texts.size();
    size_t at = size ? random() % size : 0;
    switch (size < 50 ? random() % 3 : random() % 6) {
      case 0: items.Append(text(step)); texts.push_back(text(step)); handles.push_back(0); break;
      case 1: items.Insert(at, text(step)); texts.insert(texts.begin() + long(at), text(step));
              handles.insert(handles.begin() + long(at), 0); break;
      case 2: {
        const char* batch[] = {"one", nullptr, "three"};
        items.InsertBatch(at, batch, 3);
        texts.insert(texts.begin() + long(at), {"one", "", "three"});
        handles.insert(handles.begin() + long(at), 3, 0);
        break;
      }
      case 3: items.Remove(at); texts.erase(texts.begin() + long(at)); handles.erase(handles.begin() + long(at)); break;
      case 4: items.SetText(at, text(step * 3)); texts[at] = text(step * 3); break;
      case 5: items.SetHandle(at, ULONG(step)); handles[at] = ULONG(step); break;
    }
    ASSERT_EQ(items.Size(), texts.size()) << "step " << step;
  }
  EXPECT_EQ(Texts(items), texts);
  for (size_t i = 0; i < handles.size(); ++i) ASSERT_EQ(items.Handle(i), handles[i]) << i;
  // Replaced and removed texts do not pile up.
  size_t live = 0;
  for (const std::string& t : texts) live += t.size();
  EXPECT_LE(items.ArenaBytes(), 2 * live + 4096);
}

TEST(ListItems, AnItemsOwnTextGivenBackIsCopiedBeforeTheArenaMoves) {
  ListItems items;
  items.Append("first");
  for (int i = 0; i < 64; ++i) items.Append(items.Text(size_t(i)));  // grows the arena each time
  items.SetText(3, items.Text(0));
  for (size_t i = 0; i < items.Size(); ++i) ASSERT_EQ(items.Text(i), "first") << i;
}

TEST(ListItems, SortedPlaceFollowsEqualTextsInBothOrders) {
  struct Case {
    std::vector<std::string> list;
    std::string text;
    bool descending;
    size_t place;
  };
  const Case cases[] = {{{}, "m", false, 0},
                        {{"b", "d", "d", "f"}, "d", false, 3},
                        {{"b", "d", "f"}, "a", false, 0},
                        {{"b", "d", "f"}, "z", false, 3},
                        {{"f", "d", "d", "b"}, "d", true, 3},
                        {{"f", "d", "b"}, "e", true, 1},
                        {{"B", "a"}, "C", false, 1}};  // byte order: capitals first
  for (const Case& c : cases) {
    ListItems items;
    for (const std::string& t : c.list) items.Append(t);
    EXPECT_EQ(items.SortedPlace(c.text, c.descending), c.place) << c.text;
  }
}

// --- on the screen -----------------------------------------------------------------
struct ShownList {
  HWND frame = 0, client = 0, list = 0;
  QListView* view = nullptr;
  ShownList() {
    WinRegisterClass(Hab(), "ListTestClient", RecordingProc, CS_SIZEREDRAW, 4);
    ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
    frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "ListTestClient", "List", 0, 0, 0, &client);
    WinSetWindowPos(frame, HWND_TOP, 50, 50, 400, 300, SWP_SIZE | SWP_MOVE | SWP_SHOW);
    list = WinCreateWindow(client, WC_LISTBOX, "", WS_VISIBLE | LS_MULTIPLESEL, 0, 0, 0, 0, client,
                           HWND_TOP, 3, nullptr, nullptr);
    WinSetWindowPos(list, HWND_TOP, 0, 0, 260, 200, SWP_MOVE | SWP_SIZE);
    view = qobject_cast<QListView*>(WidgetOf(list));
  }
  ~ShownList() { WinDestroyWindow(frame); }
  void Add(const std::string& text) {
    WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP(text.c_str()));
  }
  // The part of a row inside the list's window.
  QImage Row(const QImage& shot, int row) {
    return shot.copy(view->visualRect(view->model()->index(row, 0)).intersected(view->viewport()->rect()));
  }
  // The tooltip a resting pointer over the row's middle brings up ("" for none).
  QString TooltipOver(int row) {
    QRect r = view->visualRect(view->model()->index(row, 0));
    QHelpEvent event(QEvent::ToolTip, r.center(), view->viewport()->mapToGlobal(r.center()));
    QApplication::sendEvent(view->viewport(), &event);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  }
};

// Two entries that differ only at their ends, both far longer than the list
// is wide: with the middle left out, their rows look different (each end
// is in sight); cut at the right, they would look the same. The text and
// selection the program reads stay whole.
TEST(ListBox, AnEntryTooLongForTheListKeepsItsEndInSightAndShowsWhollyAsATooltip) {
  ShownList lb;
  ASSERT_TRUE(lb.view);
  const std::string prefix = "projects/archive/with a rather long folder name/and another one below it/";
  const std::string first = prefix + "report-2025.txt", second = prefix + "summary-1999.doc";
  lb.Add("short.txt");  // first: the row with the cursor, drawn differently
  lb.Add(first);
  lb.Add(second);
  ASSERT_TRUE(PumpUntil([&] { return lb.view->model()->rowCount() == 3; }));
  QImage shot = lb.view->viewport()->grab().toImage();
  QImage a = lb.Row(shot, 1), b = lb.Row(shot, 2);
  ASSERT_EQ(a.size(), b.size());
  EXPECT_NE(a, b) << "the two ends must both be visible";
  // Their beginnings are the same text: they are drawn alike.
  QRect left(0, 0, 60, a.height());
  EXPECT_EQ(a.copy(left), b.copy(left));

  EXPECT_EQ(lb.TooltipOver(0).toStdString(), "") << "an entry that fits needs no tooltip";
  EXPECT_EQ(lb.TooltipOver(1).toStdString(), first);

  char buf[256];
  WinSendMsg(lb.list, LM_QUERYITEMTEXT, MPFROM2SHORT(2, sizeof buf), buf);
  EXPECT_EQ(std::string(buf), second);
  WinSendMsg(lb.list, LM_SELECTITEM, MPFROMSHORT(2), MPFROMSHORT(TRUE));
  EXPECT_EQ(SHORT1FROMMR(WinSendMsg(lb.list, LM_QUERYSELECTION, MPFROMSHORT(LIT_FIRST), 0)), 2);
}

// An entry that is not UTF-8 shows in code page 850, as a text control shows
// such text, so two names that differ in such a byte look different; UTF-8
// shows as UTF-8, and the program reads back the bytes it gave.
TEST(ListBox, AnEntryThatIsNotUtf8ShowsInCodePage850AndReadsBackAsGiven) {
  ShownList lb;
  ASSERT_TRUE(lb.view);
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"Gr\x81\xe1" "e.txt", "Grüße.txt"}, {"Gr\x94\xe1" "e.txt", "Größe.txt"},
      {"caf\xc3\xa9.txt", "café.txt"}, {"plain.txt", "plain.txt"}};
  for (const auto& [text, shown] : cases) lb.Add(text);
  ASSERT_TRUE(PumpUntil([&] { return lb.view->model()->rowCount() == int(cases.size()); }));
  for (size_t i = 0; i < cases.size(); ++i) {
    QModelIndex index = lb.view->model()->index(int(i), 0);
    EXPECT_EQ(lb.view->model()->data(index, Qt::DisplayRole).toString().toStdString(), cases[i].second);
    char buf[64];
    WinSendMsg(lb.list, LM_QUERYITEMTEXT, MPFROM2SHORT(SHORT(i), sizeof buf), buf);
    EXPECT_EQ(std::string(buf), cases[i].first);
  }
}

}  // namespace
