// The top-level window in which a help instance shows its panels.
#pragma once

#include <memory>
#include <string>

namespace os2p::help {

class HelpWindow {
 public:
  HelpWindow();
  ~HelpWindow();
  HelpWindow(const HelpWindow&) = delete;
  HelpWindow& operator=(const HelpWindow&) = delete;

  void Show(const std::string& windowTitle, const std::string& panelTitle,
            const std::string& text);
  bool IsVisible() const;

 private:
  struct View;
  std::unique_ptr<View> view_;
};

}  // namespace os2p::help
