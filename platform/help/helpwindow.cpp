/*
 * Builds a Qt window with a heading over a text browser and refills it for each panel. The widgets
 * are made once in the constructor; Show then replaces title, heading and body, sending the text
 * through PanelBlocks and PanelHtml. Closing the window, also with Escape, just hides it, so a
 * later Show brings it back.
 */
#include "helpwindow.h"

#include <QApplication>
#include <QLabel>
#include <QShortcut>
#include <QTextBrowser>
#include <QVBoxLayout>
#include <QWidget>

#include "helptext.h"

namespace os2p::help {

// The window is the parent of the other widgets and deletes them with itself, so the plain
// pointers own nothing.
struct HelpWindow::View {
  QWidget window;
  QLabel* heading = nullptr;
  QTextBrowser* body = nullptr;
};

HelpWindow::HelpWindow() : view_(std::make_unique<View>()) {
  auto* layout = new QVBoxLayout(&view_->window);
  view_->heading = new QLabel(&view_->window);
  QFont headingFont = view_->heading->font();
  headingFont.setBold(true);
  headingFont.setPointSize(headingFont.pointSize() + 2);
  view_->heading->setFont(headingFont);
  view_->heading->setWordWrap(true);
  view_->body = new QTextBrowser(&view_->window);
  view_->body->setOpenLinks(false);
  view_->body->setLineWrapMode(QTextEdit::WidgetWidth);
  view_->body->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  layout->addWidget(view_->heading);
  layout->addWidget(view_->body);
  auto* close = new QShortcut(QKeySequence(Qt::Key_Escape), &view_->window);
  close->setContext(Qt::WindowShortcut);
  QObject::connect(close, &QShortcut::activated, &view_->window, &QWidget::close);
  view_->window.resize(480, 360);
}

// Defined here because unique_ptr needs the complete View to delete it.
HelpWindow::~HelpWindow() = default;

void HelpWindow::Show(const std::string& windowTitle, const std::string& panelTitle,
                      const std::string& text) {
  view_->window.setWindowTitle(QString::fromStdString(windowTitle));
  view_->heading->setText(QString::fromStdString(panelTitle));
  view_->body->setHtml(QString::fromStdString(PanelHtml(PanelBlocks(text))));
  view_->window.show();
  // A window already open behind others is not brought forward by show() alone.
  view_->window.raise();
  view_->window.activateWindow();
}

bool HelpWindow::IsVisible() const { return view_->window.isVisible(); }

QWidget* HelpWindow::Window() const { return &view_->window; }

QTextBrowser* HelpWindow::Body() const { return view_->body; }

}  // namespace os2p::help
