#include <cstdio>
#include <deque>
#include <mutex>

#include "msgbox_hook.h"

namespace os2p::win {
namespace {

struct BoxState {
  std::mutex mutex;
  MessageBoxPresenter presenter;
  MessageBoxPresenter defaultPresenter;
  MessageBoxObserver observer;
  std::deque<ULONG> script;
  std::vector<MessageBox> recorded;
};

BoxState& State() {
  static BoxState state;
  return state;
}

}  // namespace

void SetMessageBoxPresenter(MessageBoxPresenter presenter) {
  std::lock_guard lock(State().mutex);
  State().presenter = std::move(presenter);
}

void SetDefaultMessageBoxPresenter(MessageBoxPresenter presenter) {
  std::lock_guard lock(State().mutex);
  State().defaultPresenter = std::move(presenter);
}

void SetMessageBoxObserver(MessageBoxObserver observer) {
  std::lock_guard lock(State().mutex);
  State().observer = std::move(observer);
}

void ScriptMessageBoxAnswer(ULONG answer) {
  std::lock_guard lock(State().mutex);
  State().script.push_back(answer);
}

void ClearMessageBoxScript() {
  std::lock_guard lock(State().mutex);
  State().script.clear();
}

std::vector<MessageBox> RecordedMessageBoxes() {
  std::lock_guard lock(State().mutex);
  return State().recorded;
}

void ClearRecordedMessageBoxes() {
  std::lock_guard lock(State().mutex);
  State().recorded.clear();
}

ULONG FirstButtonOf(ULONG style) {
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

  MessageBoxPresenter presenter;
  MessageBoxObserver observer;
  bool scripted = false;
  ULONG answer = 0;
  size_t index;
  {
    std::lock_guard lock(State().mutex);
    index = State().recorded.size();
    box.index = index;
    State().recorded.push_back(box);
    observer = State().observer;
    if (!State().script.empty()) {
      answer = State().script.front();
      State().script.pop_front();
      scripted = true;
    } else {
      presenter = State().presenter ? State().presenter : State().defaultPresenter;
    }
  }
  if (observer) observer(box);

  if (!scripted) {
    if (presenter) {
      answer = presenter(box);
    } else {
      answer = FirstButtonOf(flStyle);
      std::fprintf(stderr, "[message box] %s: %s\n", box.caption.c_str(), box.text.c_str());
    }
  }
  {
    std::lock_guard lock(State().mutex);
    if (index < State().recorded.size()) State().recorded[index].answer = answer;
  }
  return answer;
}
