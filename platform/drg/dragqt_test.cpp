// Qt drags over a window become DM_* messages with one drag information
// block; drags the program starts are recorded and offered as file URLs.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QWidget>

#include "drag_hook.h"
#include "draginfo.h"
#include "os2.h"
#include "qtwin.h"
#include "testdrives.h"

namespace {

// Sends Qt drag events to the widget behind an OS/2 window and checks which DM_* messages the
// window procedure gets. TargetProc logs hovers, leaves and drops in g_seen and answers hovers
// with g_answer, so a test sets that answer, runs Drag and then reads the log. The last test goes
// the other way: the program starts a drag with DrgDrag, and a completer drops it back on the
// program's own window. The fixture notes the live block and string counts beforehand, so the
// first two tests can show that a finished drag leaves nothing allocated.
struct Seen {
  ULONG msg;
  std::vector<std::string> names;  // container + source of each item
  HWND source;
};
std::vector<Seen> g_seen;
USHORT g_answer = DOR_DROP;

MRESULT EXPENTRY TargetProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  if (msg == DM_DRAGOVER || msg == DM_DROP || msg == DM_DRAGLEAVE) {
    auto* info = static_cast<PDRAGINFO>(PVOIDFROMMP(mp1));
    Seen seen{msg, {}, 0};
    // Without access the message is still logged, but with no names and source 0, so a failed
    // access shows up in the comparisons.
    if (DrgAccessDraginfo(info)) {
      seen.source = info->hwndSource;
      for (ULONG i = 0; i < DrgQueryDragitemCount(info); ++i) {
        PDRAGITEM item = DrgQueryDragitemPtr(info, i);
        char container[256], source[256];
        DrgQueryStrName(item->hstrContainerName, sizeof container, container);
        DrgQueryStrName(item->hstrSourceName, sizeof source, source);
        EXPECT_EQ(os2p::drg::StringOf(item->hstrRMF), "<DRM_OS2FILE,DRF_UNKNOWN>");
        seen.names.push_back(std::string(container) + source);
      }
      // The target of a drop frees the block itself; on a hover or leave it must not. The names
      // are already copied into Seen, so the log outlives the block.
      if (msg == DM_DROP) DrgFreeDraginfo(info);
    }
    g_seen.push_back(seen);
    // The answer to a hover packs two values: the drop verdict in the low half and the operation
    // in the high half.
    return msg == DM_DRAGOVER ? MRFROM2SHORT(g_answer, DO_UNKNOWN) : 0;
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

class DragAndDrop : public ::testing::Test {
 protected:
  void SetUp() override {
    drives_.WriteFile('C', "DOCS/A.TXT", "a");
    drives_.WriteFile('C', "DOCS/My File.txt", "b");
    hab_ = WinInitialize(0);
    hmq_ = WinCreateMsgQueue(hab_, 0);
    ASSERT_TRUE(WinRegisterClass(hab_, "DropTarget", TargetProc, 0, 0));
    target_ = WinCreateWindow(HWND_DESKTOP, "DropTarget", "target", WS_VISIBLE, 10, 10, 200, 100,
                              0, HWND_TOP, 7, nullptr, nullptr);
    ASSERT_NE(target_, 0u);
    widget_ = os2p::qt::WidgetOf(target_);
    ASSERT_NE(widget_, nullptr);
    // The log and the answer are globals and survive from one test to the next, so both are reset
    // here.
    g_seen.clear();
    g_answer = DOR_DROP;
    // Taken after the window exists, so anything its creation holds is part of the baseline and
    // not counted as left over.
    blocks_ = os2p::drg::LiveDraginfoCount();
    strings_ = os2p::drg::LiveStringCount();
  }
  void TearDown() override {
    WinDestroyWindow(target_);
    WinDestroyMsgQueue(hmq_);
  }
  // A drag from another program: enter, move, then drop or leave.
  bool Drag(bool drop) {
    // May live on the stack, because sendEvent returns only after the event has been handled.
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(drives_.HostDir('C') + "/DOCS/A.TXT")),
                  QUrl::fromLocalFile(QString::fromStdString(drives_.HostDir('C') + "/DOCS/My File.txt")),
                  QUrl("https://example.org/not-a-file")});
    QPoint at(20, 20);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget_, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget_, &move);
    if (!drop) {
      QDragLeaveEvent leave;
      QApplication::sendEvent(widget_, &leave);
      return false;
    }
    // Sent whatever the hovers answered, so a refusing target relies on the platform layer to turn
    // this event into a leave.
    QDropEvent dropped(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(widget_, &dropped);
    return dropped.isAccepted();
  }

  os2p::fs::ScopedTestDrives drives_;
  HAB hab_ = 0;
  HMQ hmq_ = 0;
  HWND target_ = 0;
  QWidget* widget_ = nullptr;
  size_t blocks_ = 0, strings_ = 0;
};

TEST_F(DragAndDrop, FilesDroppedArriveAsDosNamesAndNothingIsLeftBehind) {
  EXPECT_TRUE(Drag(true));
  // Enter and move give one DM_DRAGOVER each and the drop gives the third message. The web URL
  // adds no item, so two names are expected from three URLs.
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[0].msg, ULONG(DM_DRAGOVER));
  EXPECT_EQ(g_seen[1].msg, ULONG(DM_DRAGOVER));
  EXPECT_EQ(g_seen[2].msg, ULONG(DM_DROP));
  EXPECT_EQ(g_seen[2].names, (std::vector<std::string>{"C:\\DOCS\\A.TXT", "C:\\DOCS\\My File.txt"}));
  EXPECT_EQ(g_seen[2].source, 0u);  // from another program
  EXPECT_EQ(os2p::drg::LiveDraginfoCount(), blocks_);
  EXPECT_EQ(os2p::drg::LiveStringCount(), strings_);
}

TEST_F(DragAndDrop, ARefusingTargetGetsNoDropAndALeaveEndsTheDrag) {
  g_answer = DOR_NODROP;
  EXPECT_FALSE(Drag(true));
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[2].msg, ULONG(DM_DRAGLEAVE));
  // Second half: the target is willing again, but the pointer leaves before any drop.
  g_seen.clear();
  g_answer = DOR_DROP;
  Drag(false);
  ASSERT_EQ(g_seen.size(), 3u);
  EXPECT_EQ(g_seen[2].msg, ULONG(DM_DRAGLEAVE));
  EXPECT_EQ(os2p::drg::LiveDraginfoCount(), blocks_);
  EXPECT_EQ(os2p::drg::LiveStringCount(), strings_);
}

TEST_F(DragAndDrop, DragsOfTheProgramAreRecordedAndCanEndOnItsOwnWindow) {
  os2p::drg::ClearRecordedDrags();
  PDRAGINFO info = DrgAllocDraginfo(1);
  DRAGITEM item{};
  item.hwndItem = target_;
  item.hstrType = DrgAddStrHandle("Unknown");
  item.hstrRMF = DrgAddStrHandle("<DRM_OS2FILE,DRF_UNKNOWN>");
  item.hstrContainerName = DrgAddStrHandle("C:\\DOCS\\");
  item.hstrSourceName = DrgAddStrHandle("A.TXT");
  // Both names share one handle, so the item's five string fields refer to four strings.
  item.hstrTargetName = item.hstrSourceName;
  item.fsSupportedOps = DO_MOVEABLE;
  ASSERT_TRUE(DrgSetDragitem(info, &item, sizeof item, 0));
  info->hwndSource = target_;
  DRAGIMAGE image{};
  image.cb = sizeof image;
  image.fl = DRG_ICON;
  // Takes the place of the user's mouse: DrgDrag runs it with the block, and the window it
  // delivers to becomes the result of the drag.
  os2p::drg::SetDragCompleter([&](PDRAGINFO pdinfo, const os2p::drg::OutgoingDrag&) {
    return os2p::drg::DeliverDrop(pdinfo, target_, 5, 5);
  });
  EXPECT_EQ(DrgDrag(target_, info, &image, 1, VK_BUTTON2, nullptr), target_);
  // The completer captures this fixture and is held outside it, so it is cleared before the test
  // ends.
  os2p::drg::SetDragCompleter({});
  ASSERT_EQ(g_seen.size(), 2u);
  EXPECT_EQ(g_seen[1].msg, ULONG(DM_DROP));
  EXPECT_EQ(g_seen[1].source, target_);
  EXPECT_TRUE(DrgAccessDraginfo(info));  // the target's free left it to its owner
  EXPECT_TRUE(DrgFreeDraginfo(info));
  auto drags = os2p::drg::RecordedDrags();
  ASSERT_EQ(drags.size(), 1u);
  EXPECT_EQ(drags[0].terminateButton, VK_BUTTON2);
  EXPECT_EQ(drags[0].firstImageSize, 24);
  EXPECT_EQ(drags[0].items[0].container + drags[0].items[0].source, "C:\\DOCS\\A.TXT");
  EXPECT_EQ(drags[0].droppedOn, target_);
}

}  // namespace
