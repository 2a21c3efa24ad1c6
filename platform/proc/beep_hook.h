// How DosBeep reaches the desktop, and how tests see the beeps.
//
// Every beep is recorded. The windowing back end installs a sounder that
// rings the desktop's bell; without one a terminal on standard error gets
// the bell character.
#pragma once

#include <functional>
#include <vector>

#include "os2def.h"

namespace os2p::proc {

struct Beep {
  ULONG frequency = 0;
  ULONG duration = 0;
};

using BeepSounder = std::function<void(const Beep&)>;

// Installs the sounder; an empty one removes it. Called on the beeping thread.
void SetBeepSounder(BeepSounder sounder);
// Installs the sounder only where none is installed yet: the windowing back
// end's bell, which a harness's own sounder set before it keeps precedence over.
void SetDefaultBeepSounder(BeepSounder sounder);

// The latest 1024 beeps, oldest first.
std::vector<Beep> RecordedBeeps();
void ClearRecordedBeeps();

}  // namespace os2p::proc
