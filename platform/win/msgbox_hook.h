// How WinMessageBox reaches the screen, and how tests see and answer boxes.
//
// Every box is recorded. A box is answered, in this order, by the next
// scripted answer, by the installed presenter (the windowing back end), or,
// with neither, by printing it to standard error and taking its first button.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "os2mb.h"

namespace os2p::win {

struct MessageBox {
  HWND parent = 0;
  HWND owner = 0;
  std::string text;
  std::string caption;
  ULONG id = 0;
  ULONG style = 0;
  ULONG answer = 0;  // filled in once the box has been answered
  size_t index = 0;  // its place in RecordedMessageBoxes()
};

using MessageBoxPresenter = std::function<ULONG(const MessageBox&)>;

// Installs the presenter that shows boxes on screen; an empty one removes it.
void SetMessageBoxPresenter(MessageBoxPresenter presenter);
// The windowing back end's own presenter, used while no other is installed
// (so a harness's presenter, installed before or after, always wins).
void SetDefaultMessageBoxPresenter(MessageBoxPresenter presenter);

// Queues the answer for the next box that is shown (MBID_YES, MBID_OK, ...).
void ScriptMessageBoxAnswer(ULONG answer);
// Drops answers that no box has taken yet.
void ClearMessageBoxScript();

// Boxes shown so far, oldest first, with the answer each got.
std::vector<MessageBox> RecordedMessageBoxes();
void ClearRecordedMessageBoxes();

// Called for each box as it is recorded (before it is answered), on the
// thread that shows it. For harnesses that wait for a box to appear.
using MessageBoxObserver = std::function<void(const MessageBox&)>;
void SetMessageBoxObserver(MessageBoxObserver observer);

// The answer a box gets when nobody is there to press a button.
ULONG FirstButtonOf(ULONG style);

}  // namespace os2p::win
