// Helpers shared by the control files of the Qt back end. Private.
#pragma once

#include <memory>

#include "wintree.h"

class QWidget;

namespace os2p::win {
void NoteFocus(HWND hwnd);
}

namespace os2p::qt {

// A control's own state, kept in its window record.
template <typename T>
std::shared_ptr<T> ControlState(HWND hwnd) {
  win::WindowPtr w = win::Lookup(hwnd);
  if (!w) return nullptr;
  std::lock_guard lock(win::TreeLock());
  return std::static_pointer_cast<T>(w->control);
}

template <typename T>
void SetControlState(HWND hwnd, std::shared_ptr<T> state) {
  win::WindowPtr w = win::Lookup(hwnd);
  if (!w) return;
  std::lock_guard lock(win::TreeLock());
  w->control = std::move(state);
}

using win::NoteFocus;

MRESULT EXPENTRY ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY MleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
QWidget* CreateListBoxWidget(HWND hwnd, ULONG style, QWidget* parent);
QWidget* CreateMleWidget(HWND hwnd, ULONG style, QWidget* parent);

}  // namespace os2p::qt
