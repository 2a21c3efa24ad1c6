/*
 * Checks a beep's frequency, records it in a bounded list and rings it through the installed
 * sounder or, failing that, the terminal bell. One mutex guards both the sounder and the list.
 */
#include <unistd.h>

#include <mutex>

#include "beep_hook.h"
#include "os2.h"

namespace os2p::proc {
namespace {

constexpr size_t kBeepsKept = 1024;

struct BeepState {
  std::mutex mutex;
  BeepSounder sounder;
  std::vector<Beep> recorded;
};

BeepState& State() {
  static BeepState state;
  return state;
}

}  // namespace

void SetBeepSounder(BeepSounder sounder) {
  std::lock_guard lock(State().mutex);
  State().sounder = std::move(sounder);
}

void SetDefaultBeepSounder(BeepSounder sounder) {
  std::lock_guard lock(State().mutex);
  if (!State().sounder) State().sounder = std::move(sounder);
}

std::vector<Beep> RecordedBeeps() {
  std::lock_guard lock(State().mutex);
  return State().recorded;
}

void ClearRecordedBeeps() {
  std::lock_guard lock(State().mutex);
  State().recorded.clear();
}

}  // namespace os2p::proc

using namespace os2p::proc;

APIRET APIENTRY DosBeep(ULONG frequency, ULONG duration) {
  if (frequency < 0x25 || frequency > 0x7fff) return ERROR_INVALID_FREQUENCY;
  Beep beep{frequency, duration};
  BeepSounder sounder;
  {
    std::lock_guard lock(State().mutex);
    // Dropping the oldest first holds the list at 1024: the erase leaves 1023 and the push fills
    // it again.
    if (State().recorded.size() >= kBeepsKept) State().recorded.erase(State().recorded.begin());
    State().recorded.push_back(beep);
    // The copy lets the sounder run after the lock is released; one that called RecordedBeeps
    // under it would deadlock.
    sounder = State().sounder;
  }
  if (sounder)
    sounder(beep);
  else if (isatty(STDERR_FILENO))
    (void)!write(STDERR_FILENO, "\a", 1);
  return NO_ERROR;
}
