/*
 * Answers message boxes and keeps a record of each. WinMessageBox packs its arguments into a
 * MessageBox and hands it to one shared hook, which says whether a scripted answer or a presenter
 * applies. The answer is then written back to the recorded box. The functions that install
 * presenters, script answers or read the record work on that same hook.
 */
#include <cstdio>
#include <deque>
#include <mutex>

#include "msgbox_hook.h"
#include "scripted_hook.h"

namespace os2p::win {
namespace {

// Allocated once and not deleted, so boxes shown while static objects are being destroyed still
// find it.
ScriptedHook<MessageBox, ULONG>& Boxes() {
  static auto* hook = new ScriptedHook<MessageBox, ULONG>;
  return *hook;
}

}  // namespace

void SetMessageBoxPresenter(MessageBoxPresenter presenter) { Boxes().SetPresenter(presenter); }
void SetDefaultMessageBoxPresenter(MessageBoxPresenter presenter) {
  Boxes().SetDefaultPresenter(presenter);
}
void SetMessageBoxObserver(MessageBoxObserver observer) { Boxes().SetObserver(observer); }
void ScriptMessageBoxAnswer(ULONG answer) { Boxes().Script(answer); }
void ClearMessageBoxScript() { Boxes().ClearScript(); }
std::vector<MessageBox> RecordedMessageBoxes() { return Boxes().Recorded(); }
void ClearRecordedMessageBoxes() { Boxes().ClearRecorded(); }

ULONG FirstButtonOf(ULONG style) {
  // The low four bits hold the button set; masking keeps icon and default-button bits from
  // spoiling the match.
  switch (style & 0x000f) {
    case MB_RETRYCANCEL: return MBID_RETRY;
    case MB_ABORTRETRYIGNORE: return MBID_ABORT;
    case MB_YESNO:
    case MB_YESNOCANCEL: return MBID_YES;
    case MB_CANCEL: return MBID_CANCEL;
    case MB_ENTER:
    case MB_ENTERCANCEL: return MBID_ENTER;
    default: return MBID_OK;
  }
}

}  // namespace os2p::win

using namespace os2p::win;

ULONG APIENTRY WinMessageBox(HWND hwndParent, HWND hwndOwner, PCSZ pszText, PCSZ pszCaption,
                             ULONG idWindow, ULONG flStyle) {
  MessageBox box;
  box.parent = hwndParent;
  box.owner = hwndOwner;
  box.text = pszText ? pszText : "";
  box.caption = pszCaption ? pszCaption : "";
  box.id = idWindow;
  box.style = flStyle;

  auto turn = Boxes().Begin(box);
  ULONG answer = 0;
  if (turn.scripted) {
    answer = *turn.scripted;
  } else if (turn.presenter) {
    answer = turn.presenter(box);
  } else {
    answer = FirstButtonOf(flStyle);
    std::fprintf(stderr, "[message box] %s: %s\n", box.caption.c_str(), box.text.c_str());
  }
  // The box was recorded before its answer was known, so the answer is filled in afterwards by
  // index.
  Boxes().Finish(turn.index, [&](MessageBox& recorded) { recorded.answer = answer; });
  return answer;
}
