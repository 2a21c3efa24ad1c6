// Direct manipulation over Qt drag and drop with file URLs.
//
// Drops: a Qt drag over a window becomes one drag information block for the
// whole time it is over our windows: DM_DRAGOVER on entering and moving,
// DM_DRAGLEAVE on leaving or changing window, DM_DROP on release, but only
// to a window whose last DM_DRAGOVER answered DOR_DROP. Each file URL is one
// DRM_OS2FILE item: its folder as container name (a DOS path ending in a
// backslash) and its file name as source name.
//
// Drags out: DrgDrag offers the items as file URLs of the files they name.
// A drag of ours that comes back over our own windows is handed to them
// with the program's own block, so the target sees the real source window.
#include <QApplication>
#include <QCoreApplication>
#include <QDrag>
#include <QDropEvent>
#include <QMimeData>
#include <QPixmap>
#include <QUrl>
#include <QWidget>
#include <mutex>

#include "drag_hook.h"
#include "draginfo.h"
#include "hostfs.h"
#include "os2.h"
#include "pointers.h"
#include "qtwin.h"
#include "wininternal.h"

namespace os2p::drg {
namespace {

constexpr const char* kFileMechanism = "<DRM_OS2FILE,DRF_UNKNOWN>";
constexpr const char* kUnknownType = "Unknown";

struct DropSession {
  PDRAGINFO info = nullptr;
  bool ours = false;          // the block of our own DrgDrag
  std::vector<HSTR> strings;  // made for an incoming drag, deleted with it
  HWND target = 0;
  USHORT lastIndicator = DOR_NODROP;
};

std::mutex g_lock;
DragCompleter g_completer;
std::vector<OutgoingDrag> g_drags;
DropSession g_session;
PDRAGINFO g_outgoing = nullptr;  // the block of a DrgDrag now running
HWND g_outgoingTarget = 0;

HSTR AddString(DropSession& session, const std::string& text) {
  HSTR h = DrgAddStrHandle(text.c_str());
  session.strings.push_back(h);
  return h;
}

// The block for a drag of files from another program; nullptr when it
// carries no local files.
PDRAGINFO InfoFromMime(const QMimeData* mime, DropSession& session) {
  if (!mime || !mime->hasUrls()) return nullptr;
  std::vector<std::pair<std::string, std::string>> files;  // container, name
  for (const QUrl& url : mime->urls()) {
    if (!url.isLocalFile()) continue;
    std::string host = url.toLocalFile().toStdString();
    while (host.size() > 1 && host.back() == '/') host.pop_back();
    std::string dos;
    if (!os2p::fs::ToDosPath(host, dos)) continue;
    size_t cut = dos.find_last_of('\\');
    if (cut == std::string::npos) continue;
    files.push_back({dos.substr(0, cut + 1), dos.substr(cut + 1)});
  }
  if (files.empty()) return nullptr;
  PDRAGINFO info = DrgAllocDraginfo(static_cast<ULONG>(files.size()));
  if (!info) return nullptr;
  info->hwndSource = NULLHANDLE;
  info->usOperation = DO_DEFAULT;
  HSTR type = AddString(session, kUnknownType);
  HSTR rmf = AddString(session, kFileMechanism);
  for (size_t i = 0; i < files.size(); ++i) {
    DRAGITEM item{};
    item.ulItemID = static_cast<ULONG>(i);
    item.hstrType = type;
    item.hstrRMF = rmf;
    item.hstrContainerName = AddString(session, files[i].first);
    item.hstrSourceName = AddString(session, files[i].second);
    item.hstrTargetName = item.hstrSourceName;
    item.fsSupportedOps = DO_COPYABLE | DO_MOVEABLE;
    DrgSetDragitem(info, &item, sizeof item, static_cast<ULONG>(i));
  }
  return info;
}

void EndSession() {
  DropSession& s = g_session;
  if (s.info) ReleaseDraginfo(s.info, !s.ours);
  for (HSTR h : s.strings) DrgDeleteStrHandle(h);
  s = DropSession{};
}

USHORT SendDragOver(HWND hwnd, POINTL ptl) {
  g_session.info->xDrop = static_cast<SHORT>(ptl.x);
  g_session.info->yDrop = static_cast<SHORT>(ptl.y);
  MRESULT reply = WinSendMsg(hwnd, DM_DRAGOVER, MPFROMP(g_session.info),
                             MPFROM2SHORT(ptl.x, ptl.y));
  return SHORT1FROMMR(reply);
}

void SetAcceptance(QDropEvent* event, bool accept) {
  if (!event) return;
  if (accept) {
    event->acceptProposedAction();
  } else {
    event->setDropAction(Qt::IgnoreAction);
    // An ignored enter would stop the moves that might still be accepted.
    if (event->type() == QEvent::DragEnter) event->accept(); else event->ignore();
  }
}

void OnDrag(os2p::qt::DragKind kind, HWND hwnd, POINTL ptl, QDropEvent* event) {
  using os2p::qt::DragKind;
  if (kind == DragKind::Enter && !g_session.info) {
    if (g_outgoing && event && event->source()) {
      g_session.info = g_outgoing;
      g_session.ours = true;
    } else {
      g_session.info = InfoFromMime(event ? event->mimeData() : nullptr, g_session);
      if (!g_session.info) {
        EndSession();
        if (event) event->ignore();
        return;
      }
    }
    HoldDraginfo(g_session.info);
  }
  if (!g_session.info) {
    if (event) event->ignore();
    return;
  }
  if (kind == DragKind::Leave) {
    if (g_session.target) WinSendMsg(g_session.target, DM_DRAGLEAVE, MPFROMP(g_session.info), 0);
    EndSession();
    return;
  }
  if (g_session.target != hwnd) {
    if (g_session.target)
      WinSendMsg(g_session.target, DM_DRAGLEAVE, MPFROMP(g_session.info), 0);
    g_session.target = hwnd;
    g_session.lastIndicator = DOR_NODROP;
  }
  if (kind == DragKind::Enter || kind == DragKind::Move) {
    g_session.lastIndicator = SendDragOver(hwnd, ptl);
    SetAcceptance(event, g_session.lastIndicator == DOR_DROP);
    return;
  }
  // Drop: only a target that said it would take it gets it.
  bool take = g_session.lastIndicator == DOR_DROP;
  if (take) {
    if (g_session.ours) g_outgoingTarget = hwnd;
    WinSendMsg(hwnd, DM_DROP, MPFROMP(g_session.info), 0);
  } else {
    WinSendMsg(hwnd, DM_DRAGLEAVE, MPFROMP(g_session.info), 0);
  }
  SetAcceptance(event, take);
  EndSession();
}

OutgoingDrag Describe(HWND hwndSource, PDRAGINFO info, PDRAGIMAGE images, ULONG count,
                      LONG vkTerminate) {
  OutgoingDrag drag;
  drag.hwndSource = hwndSource;
  drag.infoSource = info->hwndSource;
  drag.images = count;
  if (images && count) {
    drag.firstImage = images->hImage;
    drag.firstImageFlags = images->fl;
    drag.firstImageSize = images->cb;
    os2p::win::PointerSource pointer;
    if (os2p::win::QueryPointerSource(images->hImage, &pointer) && pointer.systemId == 0)
      drag.firstImageResource = pointer.id;
  }
  drag.terminateButton = vkTerminate;
  for (ULONG i = 0; i < info->cditem; ++i) {
    PDRAGITEM item = DrgQueryDragitemPtr(info, i);
    OutgoingItem out;
    out.hwndItem = item->hwndItem;
    out.type = StringOf(item->hstrType);
    out.rmf = StringOf(item->hstrRMF);
    out.container = StringOf(item->hstrContainerName);
    out.source = StringOf(item->hstrSourceName);
    out.target = StringOf(item->hstrTargetName);
    out.supportedOps = item->fsSupportedOps;
    out.control = item->fsControl;
    drag.items.push_back(std::move(out));
  }
  return drag;
}

QMimeData* FileUrlsOf(const OutgoingDrag& drag) {
  QList<QUrl> urls;
  for (const OutgoingItem& item : drag.items) {
    std::string host;
    if (os2p::fs::ToHostPath((item.container + item.source).c_str(), host) == NO_ERROR)
      urls.push_back(QUrl::fromLocalFile(QString::fromStdString(host)));
  }
  auto* mime = new QMimeData;
  mime->setUrls(urls);
  return mime;
}

// The real drag. QDrag::exec is the one nested Qt loop the personality uses:
// a drag to other programs cannot be done without it, and our own windows
// still get their DM_* messages from inside it; posted messages wait until
// the user lets go.
HWND RunQtDrag(HWND hwndSource, PDRAGINFO info, const OutgoingDrag& drag, PDRAGIMAGE images,
               ULONG count) {
  QWidget* widget = os2p::qt::WidgetOf(hwndSource);
  if (!widget) return NULLHANDLE;
  auto* qdrag = new QDrag(widget);
  qdrag->setMimeData(FileUrlsOf(drag));
  if (images && count) {
    QImage picture = os2p::qt::PointerImage(images->hImage);
    if (!picture.isNull()) qdrag->setPixmap(QPixmap::fromImage(picture));
  }
  g_outgoing = info;
  g_outgoingTarget = 0;
  HoldDraginfo(info);
  Qt::DropAction action = qdrag->exec(Qt::MoveAction | Qt::CopyAction, Qt::MoveAction);
  ReleaseDraginfo(info, false);
  g_outgoing = nullptr;
  // Not deleted here: a target in another program asks for the file URLs
  // after the button is let go, when exec has already returned. The X11
  // back end deletes the drag itself once that target has finished (or
  // given up); elsewhere it goes with its widget.
  if (g_outgoingTarget) return g_outgoingTarget;
  return action == Qt::IgnoreAction ? NULLHANDLE : HWND_DESKTOP;
}

}  // namespace

void SetDragCompleter(DragCompleter completer) {
  std::lock_guard<std::mutex> hold(g_lock);
  g_completer = std::move(completer);
}

std::vector<OutgoingDrag> RecordedDrags() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_drags;
}

void ClearRecordedDrags() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_drags.clear();
}

HWND DeliverDrop(PDRAGINFO pdinfo, HWND hwnd, LONG x, LONG y) {
  if (!DrgAccessDraginfo(pdinfo)) return NULLHANDLE;
  HoldDraginfo(pdinfo);
  pdinfo->xDrop = static_cast<SHORT>(x);
  pdinfo->yDrop = static_cast<SHORT>(y);
  MRESULT reply = WinSendMsg(hwnd, DM_DRAGOVER, MPFROMP(pdinfo), MPFROM2SHORT(x, y));
  bool take = SHORT1FROMMR(reply) == DOR_DROP;
  WinSendMsg(hwnd, take ? DM_DROP : DM_DRAGLEAVE, MPFROMP(pdinfo), 0);
  ReleaseDraginfo(pdinfo, false);
  return take ? hwnd : NULLHANDLE;
}

void InstallDropHandler() { os2p::qt::SetDragHandler(OnDrag); }

}  // namespace os2p::drg

// Installed whenever the application object is made, when the rest of the
// personality is certainly up (not at static initialisation, whose order
// between libraries is not defined).
static void InstallDropHandlerAtStartup() { os2p::drg::InstallDropHandler(); }
Q_COREAPP_STARTUP_FUNCTION(InstallDropHandlerAtStartup)

using namespace os2p::drg;

HWND APIENTRY DrgDrag(HWND hwndSource, PDRAGINFO pdinfo, PDRAGIMAGE pdimg, ULONG cdimg,
                      LONG vkTerminate, PVOID pRsvd) {
  if (!DrgAccessDraginfo(pdinfo) || !os2p::win::IsGuiThread()) return NULLHANDLE;
  OutgoingDrag drag = Describe(hwndSource, pdinfo, pdimg, cdimg, vkTerminate);
  DragCompleter completer;
  {
    std::lock_guard<std::mutex> hold(g_lock);
    completer = g_completer;
  }
  HWND target = completer ? completer(pdinfo, drag) : RunQtDrag(hwndSource, pdinfo, drag, pdimg, cdimg);
  drag.droppedOn = target;
  std::lock_guard<std::mutex> hold(g_lock);
  g_drags.push_back(std::move(drag));
  return target;
}
