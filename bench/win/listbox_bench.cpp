// The list box taking a whole listing and painting it, against the fair
// reference: a QListView with uniform row sizes over a QStringListModel
// given the same names, in the same run. A QListWidget (one item object per
// row) is measured as well, as the naive way. 100,000 and 1,000,000 names;
// the runs of each size alternate between the contestants, best of N.
//
//   listbox_bench [runs]      (default 5)
//
// Prints each time and the ratios; "per name, 1,000,000 against 100,000"
// near 1 means the load is linear in the listing's size.
#include <QApplication>
#include <QElapsedTimer>
#include <QListView>
#include <QListWidget>
#include <QStringListModel>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "os2.h"
#include "qtwin.h"

namespace {

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

std::vector<std::string> Names(int count) {
  std::vector<std::string> names;
  names.reserve(size_t(count));
  for (int i = 0; i < count; ++i)
    names.push_back("src/module" + std::to_string(i % 977) + "/file" + std::to_string(i) + ".c");
  return names;
}

// From the names in memory to their first page on the screen.
double ListBoxRun(HAB hab, const std::vector<std::string>& names, bool oneByOne) {
  ULONG fcf = FCF_TITLEBAR | FCF_SIZEBORDER;
  HWND client = 0;
  WinRegisterClass(hab, "BenchClient", ClientProc, 0, 0);
  HWND frame = WinCreateStdWindow(HWND_DESKTOP, 0, &fcf, "BenchClient", "bench", 0, 0, 1, &client);
  WinSetWindowPos(frame, HWND_TOP, 0, 0, 480, 600, SWP_SIZE | SWP_MOVE | SWP_SHOW);
  HWND list = WinCreateWindow(client, WC_LISTBOX, "", WS_VISIBLE | LS_MULTIPLESEL, 0, 0, 470, 560, client,
                              HWND_TOP, 3, nullptr, nullptr);
  QApplication::processEvents();
  std::vector<PSZ> texts(names.size());
  QElapsedTimer t;
  t.start();
  for (size_t i = 0; i < names.size(); ++i) texts[i] = const_cast<PSZ>(names[i].c_str());
  if (oneByOne) {
    // As a program fills the list from a file: one LM_INSERTITEM per line.
    for (PSZ text : texts) WinSendMsg(list, LM_INSERTITEM, MPFROMSHORT(LIT_END), text);
    QApplication::processEvents();
  } else {
    LBOXINFO info{LIT_END, ULONG(texts.size()), 0, 0};
    WinSendMsg(list, LM_INSERTMULTITEMS, &info, texts.data());
  }
  QImage shot = os2p::qt::WidgetOf(list)->grab().toImage();
  double ms = double(t.nsecsElapsed()) / 1e6;
  if (shot.isNull() || LONGFROMMR(WinSendMsg(list, LM_QUERYITEMCOUNT, 0, 0)) != names.size())
    std::fprintf(stderr, "list box run did not show the items\n");
  WinDestroyWindow(frame);
  QApplication::processEvents();
  return ms;
}

double ListViewRun(const std::vector<std::string>& names) {
  QListView view;
  QStringListModel model;
  view.setModel(&model);
  view.setUniformItemSizes(true);
  view.setSelectionMode(QAbstractItemView::MultiSelection);
  view.resize(470, 560);
  view.show();
  QApplication::processEvents();
  QElapsedTimer t;
  t.start();
  QStringList list;
  list.reserve(qsizetype(names.size()));
  for (const auto& n : names) list.append(QString::fromUtf8(n.c_str()));
  model.setStringList(std::move(list));
  QImage shot = view.grab().toImage();
  double ms = double(t.nsecsElapsed()) / 1e6;
  if (shot.isNull() || model.rowCount() != int(names.size())) std::fprintf(stderr, "QListView run failed\n");
  return ms;
}

double ListWidgetRun(const std::vector<std::string>& names) {
  QListWidget widget;
  widget.resize(470, 560);
  widget.setSelectionMode(QAbstractItemView::MultiSelection);
  widget.show();
  QApplication::processEvents();
  QElapsedTimer t;
  t.start();
  QStringList list;
  list.reserve(qsizetype(names.size()));
  for (const auto& n : names) list.append(QString::fromUtf8(n.c_str()));
  widget.addItems(list);
  QImage shot = widget.grab().toImage();
  double ms = double(t.nsecsElapsed()) / 1e6;
  if (shot.isNull() || widget.count() != int(names.size())) std::fprintf(stderr, "QListWidget run failed\n");
  return ms;
}

struct Best {
  double batch = 1e18, oneByOne = 1e18, view = 1e18, widget = 1e18;
};

Best Measure(HAB hab, int count, int runs, bool withWidget) {
  std::vector<std::string> names = Names(count);
  Best best;
  for (int r = 0; r < runs; ++r) {
    best.batch = std::min(best.batch, ListBoxRun(hab, names, false));
    best.view = std::min(best.view, ListViewRun(names));
    best.oneByOne = std::min(best.oneByOne, ListBoxRun(hab, names, true));
    if (withWidget) best.widget = std::min(best.widget, ListWidgetRun(names));
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  int runs = argc > 1 ? std::atoi(argv[1]) : 5;
  if (runs < 1) {
    std::fprintf(stderr, "usage: listbox_bench [runs]\n");
    return 2;
  }
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  HAB hab = WinInitialize(0);
  if (!WinCreateMsgQueue(hab, 0)) return 1;

  // QListWidget sizes every row on its first paint: slow enough to measure
  // only at the smaller size.
  Best small = Measure(hab, 100000, runs, true);
  Best large = Measure(hab, 1000000, std::max(1, runs / 2), false);
  for (auto [count, b] : {std::pair{100000, small}, std::pair{1000000, large}}) {
    std::printf("%d names, best of the runs, from memory to the first page painted:\n", count);
    std::printf("  list box, one LM_INSERTMULTITEMS:      %8.1f ms\n", b.batch);
    std::printf("  list box, one LM_INSERTITEM per name:  %8.1f ms\n", b.oneByOne);
    std::printf("  QListView, uniform rows, string model: %8.1f ms\n", b.view);
    if (b.widget < 1e18) std::printf("  QListWidget:                           %8.1f ms\n", b.widget);
    std::printf("  ratio list box batch / QListView:      %.3f (aim: at most 1.0)\n", b.batch / b.view);
    std::printf("  ratio list box one by one / QListView: %.3f\n", b.oneByOne / b.view);
    if (b.widget < 1e18) std::printf("  ratio list box batch / QListWidget:    %.3f\n", b.batch / b.widget);
  }
  std::printf("per name, 1,000,000 against 100,000 (1.0: linear): list box %.3f, QListView %.3f\n",
              (large.batch / 1e6) / (small.batch / 1e5), (large.view / 1e6) / (small.view / 1e5));
  return 0;
}
