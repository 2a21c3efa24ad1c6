// The top-level window in which a help instance shows its panels: the
// panel's title as a heading, its text rejoined into paragraphs that wrap
// to the window's width (helptext.h). Esc closes it.
#pragma once

#include <memory>
#include <string>

class QTextBrowser;
class QWidget;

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

  // For tests: the window and the view of the panel's text.
  QWidget* Window() const;
  QTextBrowser* Body() const;

 private:
  struct View;
  std::unique_ptr<View> view_;
};

}  // namespace os2p::help
