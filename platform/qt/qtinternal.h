// Shared by the files of the Qt back end. Private.
#pragma once

#include <QAbstractListModel>
#include <QImage>
#include <QRegion>
#include <QWidget>
#include <string>

#include "qtwin.h"
#include "backend.h"
#include "wininternal.h"

namespace os2p::qt {

// Marks our code on the call stack: widgets of destroyed windows are
// deleted only once none of our handlers runs (a handler may be the one
// whose widget goes).
struct HandlerScope {
  HandlerScope();
  ~HandlerScope();
};

// Turns a Qt input event on widget (which shows hwnd, or is its viewport)
// into the PM message, sent through hwnd's current procedure. Returns true
// when the event must not reach the widget: the message did not arrive at
// the control's own procedure, or the control does not want it.
bool DeliverInput(HWND hwnd, QWidget* widget, QEvent* event);
// A control's own procedure calls this for the input message it is
// handling: the widget may then process the Qt event itself.
void PassToNative(HWND hwnd);

// The PM window class of a standard control, by atom number.
void RegisterControlClasses();
void InstallMessageBoxPresenter();

// Text between the program (UTF-8, "~" mnemonics) and Qt ("&" mnemonics).
QString FromPm(const std::string& text);
QString MnemonicToQt(const std::string& text);
std::string ToPm(const QString& text);

// Widget of a window of a generic class: paints through WM_PAINT into its
// backing image and turns all input into messages.
class PmWidget : public QWidget {
 public:
  PmWidget(HWND hwnd, QWidget* parent);
  HWND hwnd() const { return hwnd_; }
  void Detach() { hwnd_ = 0; }
  QImage& backing() { return backing_; }
  void Invalidate(const QRect& r) { invalid_ += r; update(r); }
  void Flush(const QRect& r) { update(r); }

 protected:
  bool event(QEvent* e) override;
  void paintEvent(QPaintEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;
  void dragEnterEvent(QDragEnterEvent* e) override;
  void dragMoveEvent(QDragMoveEvent* e) override;
  void dragLeaveEvent(QDragLeaveEvent* e) override;
  void dropEvent(QDropEvent* e) override;

 private:
  HWND hwnd_;
  QImage backing_;
  QRegion invalid_;
  bool painted_ = false;
};

// Top-level widgets of frames: a user's resize becomes WM_SIZE, a close
// becomes SC_CLOSE.
void FrameResizedByHost(HWND hwnd, QWidget* widget);

// Installs the input filter on a control's widget (and its viewport).
void AttachControl(HWND hwnd, QWidget* widget);
void DispatchDrag(DragKind kind, QWidget* widget, QDropEvent* event);

// Control widgets, made in CreateNative.
QWidget* CreateControlWidget(HWND hwnd, const std::string& cls, ULONG style, QWidget* parent);

}  // namespace os2p::qt
