// 100,000 list box items inserted in one batch and painted, against a plain
// QListWidget taking the same items in one batch and painting, in the same
// run. Prints both times and their ratio (list box / QListWidget).
#include <QApplication>
#include <QElapsedTimer>
#include <QListWidget>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "os2.h"
#include "qtwin.h"

namespace {

constexpr int kRows = 100000;

MRESULT EXPENTRY ClientProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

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

}  // namespace

int main() {
  if (!std::getenv("DISPLAY") && !std::getenv("QT_QPA_PLATFORM")) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  HAB hab = WinInitialize(0);
  if (!WinCreateMsgQueue(hab, 0)) return 1;
  std::vector<std::string> names;
  names.reserve(kRows);
  for (int i = 0; i < kRows; ++i) names.push_back("src/module" + std::to_string(i % 977) + "/file" + std::to_string(i) + ".c");
  double ours = ListBoxRun(hab, names, false);
  double oneByOne = ListBoxRun(hab, names, true);
  double theirs = ListWidgetRun(names);
  std::printf("list box, %d items in one batch and painted:   %.1f ms\n", kRows, ours);
  std::printf("list box, the same items one LM_INSERTITEM each: %.1f ms\n", oneByOne);
  std::printf("QListWidget, the same batch and paint:          %.1f ms\n", theirs);
  std::printf("ratio (list box batch / QListWidget): %.3f (aim: at most 0.2)\n", ours / theirs);
  std::printf("ratio (list box one by one / QListWidget): %.3f\n", oneByOne / theirs);
  return 0;
}
