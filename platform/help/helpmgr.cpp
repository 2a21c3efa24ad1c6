// The help manager. A help instance is an object window of its own class, so
// the program reaches it with WinSendMsg like any other window; it owns the
// library it was created on and, once a panel is shown, a help window.
#include <map>
#include <memory>
#include <mutex>

#include "helplib.h"
#include "helpmgr_hook.h"
#include "helpwindow.h"
#include "hostfs.h"
#include "os2.h"
#include "resources.h"
#include "wininternal.h"

namespace os2p::help {
namespace {

struct Instance {
  Library library;
  std::string windowTitle;
  // (application window id, extended help panel) of the help table.
  std::vector<std::pair<USHORT, USHORT>> extendedPanels;
  std::unique_ptr<HelpWindow> window;
  std::vector<HWND> associated;
};

constexpr const char* kInstanceClass = "HelpInstance";

std::mutex g_lock;
std::map<HWND, std::unique_ptr<Instance>> g_instances;
std::vector<ShownPanel> g_shown;

Instance* FindInstance(HWND hwnd) {
  auto it = g_instances.find(hwnd);
  return it == g_instances.end() ? nullptr : it->second.get();
}

ULONG DisplayPanel(HWND hwnd, Instance& instance, ULONG panelId) {
  auto it = instance.library.panels.find(static_cast<USHORT>(panelId));
  if (panelId > 0xFFFF || it == instance.library.panels.end()) return HMERR_PANEL_NOT_FOUND;
  const Panel& panel = it->second;
  std::string title = instance.windowTitle;
  if (!panel.title.empty()) title += title.empty() ? panel.title : " - " + panel.title;
  if (!instance.window) instance.window = std::make_unique<HelpWindow>();
  instance.window->Show(title, panel.title, panel.text);
  std::lock_guard<std::mutex> hold(g_lock);
  g_shown.push_back({hwnd, panel.id, title, panel.title, panel.text});
  return NO_ERROR;
}

MRESULT EXPENTRY HelpInstanceProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2) {
  switch (msg) {
    case HM_DISPLAY_HELP: {
      Instance* instance = FindInstance(hwnd);
      if (!instance) return MRFROMLONG(HMERR_INVALID_HELP_INSTANCE_HDL);
      // Only panels by resource number exist in our libraries.
      if (LONGFROMMP(mp2) != HM_RESOURCEID) return MRFROMLONG(HMERR_PANEL_NOT_FOUND);
      return MRFROMLONG(DisplayPanel(hwnd, *instance, SHORT1FROMMP(mp1)));
    }
    case HM_DISMISS_WINDOW: {
      Instance* instance = FindInstance(hwnd);
      if (instance) instance->window.reset();
      return MRFROMLONG(0);
    }
  }
  return WinDefWindowProc(hwnd, msg, mp1, mp2);
}

// The help table is either a program's array (ended by an entry with
// idAppWindow 0) or, with 0xFFFF in the high 16 bits, a resource number.
void ReadHelpTable(const HELPINIT& init, Instance& instance) {
  ULONG value = static_cast<ULONG>(reinterpret_cast<uintptr_t>(init.phtHelpTable));
  if (!init.phtHelpTable) return;
  if ((value >> 16) == 0xFFFF) {
    auto table = os2p::win::res::LoadHelpTable(init.hmodHelpTableModule, value & 0xFFFF);
    if (!table) return;
    for (const auto& entry : *table) instance.extendedPanels.push_back({entry.idAppWindow, entry.idExtPanel});
    return;
  }
  for (PHELPTABLE entry = init.phtHelpTable; entry->idAppWindow != 0; ++entry)
    instance.extendedPanels.push_back({entry->idAppWindow, entry->idExtPanel});
}

// WM_HELP that no window procedure handled: the extended help panel of the
// frame it happened in, by the frame's id in the help table of the instance
// associated with that frame or with the frame that owns it.
bool ShowExtendedHelp(HWND hwnd, MPARAM, MPARAM) {
  HWND frame = os2p::win::TopLevelFrameOf(hwnd);
  HWND window = frame;
  for (int depth = 0; window && depth < 16; ++depth) {
    HWND hwndHelp = WinQueryHelpInstance(window);
    Instance* instance = FindInstance(hwndHelp);
    os2p::win::WindowInfo info;
    if (instance && os2p::win::QueryWindowInfo(frame, &info)) {
      for (auto [app, panel] : instance->extendedPanels)
        if (app == info.id) return DisplayPanel(hwndHelp, *instance, panel) == NO_ERROR;
      return false;
    }
    if (!os2p::win::QueryWindowInfo(window, &info)) break;
    window = info.owner ? os2p::win::TopLevelFrameOf(info.owner) : 0;
  }
  return false;
}

}  // namespace

std::vector<ShownPanel> ShownPanels() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_shown;
}

void ClearShownPanels() {
  std::lock_guard<std::mutex> hold(g_lock);
  g_shown.clear();
}

int OpenHelpWindows() {
  int open = 0;
  for (auto& [hwnd, instance] : g_instances)
    if (instance->window && instance->window->IsVisible()) ++open;
  return open;
}

}  // namespace os2p::help

using namespace os2p::help;

HWND APIENTRY WinCreateHelpInstance(HAB hab, PHELPINIT phinit) {
  if (!phinit) return NULLHANDLE;
  phinit->ulReturnCode = NO_ERROR;
  if (phinit->cb < sizeof(HELPINIT) || !phinit->pszHelpLibraryName) {
    phinit->ulReturnCode = HMERR_OPEN_LIB_FILE;
    return NULLHANDLE;
  }
  auto instance = std::make_unique<Instance>();
  std::string hostPath, error;
  if (os2p::fs::ToHostPath(phinit->pszHelpLibraryName, hostPath) != NO_ERROR) {
    phinit->ulReturnCode = HMERR_OPEN_LIB_FILE;
    return NULLHANDLE;
  }
  ULONG rc = LoadLibrary(hostPath, instance->library, error);
  if (rc != NO_ERROR) {
    phinit->ulReturnCode = rc;
    return NULLHANDLE;
  }
  instance->windowTitle = phinit->pszHelpWindowTitle ? phinit->pszHelpWindowTitle : "";
  ReadHelpTable(*phinit, *instance);

  // Registered on every creation: a new anchor block may not know the class.
  WinRegisterClass(hab, kInstanceClass, HelpInstanceProc, 0, 0);
  os2p::win::SetDefaultHelpHandler(ShowExtendedHelp);
  HWND hwnd = WinCreateWindow(HWND_OBJECT, kInstanceClass, "", 0, 0, 0, 0, 0, NULLHANDLE,
                              HWND_BOTTOM, 0, nullptr, nullptr);
  if (!hwnd) {
    phinit->ulReturnCode = HMERR_INVALID_HELP_INSTANCE_HDL;
    return NULLHANDLE;
  }
  g_instances[hwnd] = std::move(instance);
  return hwnd;
}

BOOL APIENTRY WinAssociateHelpInstance(HWND hwndHelpInstance, HWND hwndApp) {
  if (!hwndApp) return FALSE;
  // A null instance removes whatever instance the window had.
  for (auto& [hwnd, instance] : g_instances) std::erase(instance->associated, hwndApp);
  if (!hwndHelpInstance) return TRUE;
  Instance* instance = FindInstance(hwndHelpInstance);
  if (!instance) return FALSE;
  instance->associated.push_back(hwndApp);
  return TRUE;
}

HWND APIENTRY WinQueryHelpInstance(HWND hwndApp) {
  for (auto& [hwnd, instance] : g_instances)
    for (HWND app : instance->associated)
      if (app == hwndApp) return hwnd;
  return NULLHANDLE;
}

BOOL APIENTRY WinDestroyHelpInstance(HWND hwndHelpInstance) {
  auto it = g_instances.find(hwndHelpInstance);
  if (it == g_instances.end()) return FALSE;
  g_instances.erase(it);
  WinDestroyWindow(hwndHelpInstance);
  return TRUE;
}
