// What every hook that tests answer shares (message boxes, the file dialog):
// each occurrence is recorded; it is answered by the next scripted answer if
// there is one, else by the installed presenter (else the default one), and
// an observer hears of it before it is answered. Safe from any thread.
#pragma once

#include <deque>
#include <functional>
#include <mutex>
#include <optional>
#include <vector>

namespace os2p::win {

template <typename Record, typename Answer>
class ScriptedHook {
 public:
  using Presenter = std::function<Answer(const Record&)>;
  using Observer = std::function<void(const Record&)>;

  // One occurrence as it begins: its place among the recorded ones, and
  // what answers it (the scripted answer, else the presenter, which may be
  // empty).
  struct Turn {
    size_t index = 0;
    std::optional<Answer> scripted;
    Presenter presenter;
  };

  void SetPresenter(Presenter presenter) { Locked([&] { presenter_ = std::move(presenter); }); }
  void SetDefaultPresenter(Presenter presenter) {
    Locked([&] { defaultPresenter_ = std::move(presenter); });
  }
  void SetObserver(Observer observer) { Locked([&] { observer_ = std::move(observer); }); }
  void Script(Answer answer) { Locked([&] { script_.push_back(std::move(answer)); }); }
  void ClearScript() { Locked([&] { script_.clear(); }); }
  std::vector<Record> Recorded() {
    std::lock_guard lock(mutex_);
    return recorded_;
  }
  void ClearRecorded() { Locked([&] { recorded_.clear(); }); }

  // Records the occurrence (a record with an index field learns its place),
  // takes what answers it and tells the observer.
  Turn Begin(Record& record) {
    Turn turn;
    Observer observer;
    {
      std::lock_guard lock(mutex_);
      turn.index = recorded_.size();
      if constexpr (requires { record.index; }) record.index = turn.index;
      recorded_.push_back(record);
      observer = observer_;
      if (!script_.empty()) {
        turn.scripted = std::move(script_.front());
        script_.pop_front();
      } else {
        turn.presenter = presenter_ ? presenter_ : defaultPresenter_;
      }
    }
    if (observer) observer(record);
    return turn;
  }

  // Completes the recorded occurrence with how it was answered.
  void Finish(size_t index, const std::function<void(Record&)>& complete) {
    std::lock_guard lock(mutex_);
    if (index < recorded_.size()) complete(recorded_[index]);
  }

 private:
  template <typename Fn>
  void Locked(Fn fn) {
    std::lock_guard lock(mutex_);
    fn();
  }

  std::mutex mutex_;
  Presenter presenter_;
  Presenter defaultPresenter_;
  Observer observer_;
  std::deque<Answer> script_;
  std::vector<Record> recorded_;
};

}  // namespace os2p::win
