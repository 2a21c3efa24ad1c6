// Helpers shared by the control files of the Qt back end. Private.
#pragma once

#include <memory>

#include "backend.h"

class QWidget;

namespace os2p::qt {

// A control's own state, kept with its window.
template <typename T>
std::shared_ptr<T> ControlState(HWND hwnd) {
  return std::static_pointer_cast<T>(win::ControlData(hwnd));
}

template <typename T>
void SetControlState(HWND hwnd, std::shared_ptr<T> state) {
  win::SetControlData(hwnd, std::move(state));
}

using win::NoteFocus;

MRESULT EXPENTRY ListBoxProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
MRESULT EXPENTRY MleProc(HWND hwnd, ULONG msg, MPARAM mp1, MPARAM mp2);
QWidget* CreateListBoxWidget(HWND hwnd, ULONG style, QWidget* parent);
QWidget* CreateMleWidget(HWND hwnd, ULONG style, QWidget* parent);

}  // namespace os2p::qt
