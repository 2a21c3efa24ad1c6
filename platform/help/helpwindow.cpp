#include "helpwindow.h"

#include <QApplication>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>
#include <QWidget>

namespace os2p::help {

struct HelpWindow::View {
  QWidget window;
  QLabel* heading = nullptr;
  QPlainTextEdit* body = nullptr;
};

HelpWindow::HelpWindow() : view_(std::make_unique<View>()) {
  auto* layout = new QVBoxLayout(&view_->window);
  view_->heading = new QLabel(&view_->window);
  QFont headingFont = view_->heading->font();
  headingFont.setBold(true);
  headingFont.setPointSize(headingFont.pointSize() + 2);
  view_->heading->setFont(headingFont);
  view_->body = new QPlainTextEdit(&view_->window);
  view_->body->setReadOnly(true);
  layout->addWidget(view_->heading);
  layout->addWidget(view_->body);
  view_->window.resize(480, 360);
}

HelpWindow::~HelpWindow() = default;

void HelpWindow::Show(const std::string& windowTitle, const std::string& panelTitle,
                      const std::string& text) {
  view_->window.setWindowTitle(QString::fromStdString(windowTitle));
  view_->heading->setText(QString::fromStdString(panelTitle));
  view_->body->setPlainText(QString::fromStdString(text));
  view_->window.show();
  view_->window.raise();
}

bool HelpWindow::IsVisible() const { return view_->window.isVisible(); }

}  // namespace os2p::help
