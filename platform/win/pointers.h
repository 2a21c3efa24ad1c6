// Where a pointer handle's picture comes from: a system pointer or a
// pointer/icon resource. Private to os2_win and os2_qt.
#pragma once

#include "os2win.h"

namespace os2p::win {

constexpr HPOINTER kSystemPointerBase = 0x6000;

struct PointerSource {
  LONG systemId = 0;  // SPTR_*, 0 for a resource
  HMODULE hmod = 0;
  ULONG id = 0;
};

bool QueryPointerSource(HPOINTER hptr, PointerSource* source);
bool IsGuiThread();

}  // namespace os2p::win
