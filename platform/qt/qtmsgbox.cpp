// WinMessageBox on screen: a window of its own with the buttons of the
// style, run by our own modal loop on the GUI thread (messages posted
// meanwhile are still handled). A box asked for by another thread is shown
// by the GUI thread while the asking thread waits, handling messages sent
// to it, so the GUI thread never blocks for it.
#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QStyle>
#include <QVBoxLayout>
#include <atomic>
#include <cstdio>

#include "codepage.h"
#include "msgbox_hook.h"
#include "qtinternal.h"
#include "wininternal.h"

namespace os2p::qt {
using namespace os2p::win;

namespace {

struct ButtonSpec {
  const char* text;
  ULONG id;
};

std::vector<ButtonSpec> ButtonsOf(ULONG style) {
  switch (style & 0x000f) {
    case MB_OKCANCEL: return {{"OK", MBID_OK}, {"Cancel", MBID_CANCEL}};
    case MB_RETRYCANCEL: return {{"~Retry", MBID_RETRY}, {"Cancel", MBID_CANCEL}};
    case MB_ABORTRETRYIGNORE: return {{"~Abort", MBID_ABORT}, {"~Retry", MBID_RETRY}, {"~Ignore", MBID_IGNORE}};
    case MB_YESNO: return {{"~Yes", MBID_YES}, {"~No", MBID_NO}};
    case MB_YESNOCANCEL: return {{"~Yes", MBID_YES}, {"~No", MBID_NO}, {"Cancel", MBID_CANCEL}};
    case MB_CANCEL: return {{"Cancel", MBID_CANCEL}};
    case MB_ENTER: return {{"~Enter", MBID_ENTER}};
    case MB_ENTERCANCEL: return {{"~Enter", MBID_ENTER}, {"Cancel", MBID_CANCEL}};
    default: return {{"OK", MBID_OK}};
  }
}

// The answer of Esc or closing the box: Cancel where there is one, the
// only button of a one-button box, otherwise none (0).
ULONG EscapeAnswer(const std::vector<ButtonSpec>& buttons) {
  for (const auto& b : buttons)
    if (b.id == MBID_CANCEL) return MBID_CANCEL;
  return buttons.size() == 1 ? buttons[0].id : 0;
}

class BoxWidget : public QWidget {
 public:
  BoxWidget(const MessageBox& box, std::function<void(ULONG)> answer)
      : QWidget(nullptr, Qt::Dialog), answer_(std::move(answer)), owner_(box.owner) {
    setObjectName(QStringLiteral("os2-messagebox"));
    setAttribute(Qt::WA_QuitOnClose, false);
    setWindowTitle(QString::fromUtf8(box.caption.c_str()));
    buttons_ = ButtonsOf(box.style);
    auto* layout = new QVBoxLayout(this);
    auto* row = new QHBoxLayout;
    QStyle::StandardPixmap icon = QStyle::SP_CustomBase;
    switch (box.style & 0x00f0) {
      case MB_ICONQUESTION: icon = QStyle::SP_MessageBoxQuestion; break;
      case MB_ICONEXCLAMATION: icon = QStyle::SP_MessageBoxWarning; break;
      case MB_ICONASTERISK: icon = QStyle::SP_MessageBoxInformation; break;
      case MB_ICONHAND: icon = QStyle::SP_MessageBoxCritical; break;
      default: break;
    }
    if (icon != QStyle::SP_CustomBase) {
      auto* pic = new QLabel(this);
      pic->setPixmap(style()->standardIcon(icon).pixmap(32, 32));
      row->addWidget(pic, 0, Qt::AlignTop);
    }
    // Program text, as a text control shows it: a name a DOS program wrote
    // keeps its characters (code page 850) instead of U+FFFD.
    auto* text = new QLabel(DecodeProgramText(box.text.data(), box.text.size()), this);
    text->setObjectName(QStringLiteral("text"));
    text->setTextFormat(Qt::PlainText);
    row->addWidget(text, 1);
    layout->addLayout(row);
    auto* buttonRow = new QHBoxLayout;
    buttonRow->addStretch();
    size_t def = (box.style & MB_DEFBUTTON3) ? 2 : (box.style & MB_DEFBUTTON2) ? 1 : 0;
    def = std::min(def, buttons_.size() - 1);
    for (size_t i = 0; i < buttons_.size(); ++i) {
      auto* b = new QPushButton(MnemonicToQt(buttons_[i].text), this);
      b->setProperty("mbid", uint(buttons_[i].id));
      ULONG id = buttons_[i].id;
      connect(b, &QPushButton::clicked, this, [this, id] { Answer(id); });
      buttonRow->addWidget(b);
      if (i == def) {
        b->setDefault(true);
        default_ = b;
      }
    }
    if (box.style & MB_HELP) {
      auto* help = new QPushButton(QStringLiteral("Help"), this);
      help->setProperty("mbid", uint(MBID_HELP));
      HWND owner = box.owner;
      ULONG idWindow = box.id;
      connect(help, &QPushButton::clicked, this, [owner, idWindow] {
        if (owner && !IsDesktopOrObject(owner))
          WinPostMsg(owner, WM_HELP, MPFROMSHORT(idWindow), MPFROM2SHORT(CMDSRC_OTHER, TRUE));
      });
      buttonRow->addWidget(help);
    }
    buttonRow->addStretch();
    layout->addLayout(buttonRow);
    adjustSize();
    if (QScreen* s = screen()) move(s->geometry().center() - rect().center());
  }

  void SetAnswer(std::function<void(ULONG)> answer) { answer_ = std::move(answer); }

  void ShowBox() {
    KeepAboveOwner(this, owner_);
    show();
    if (QGuiApplication::platformName() != QLatin1String("offscreen")) raise();
    activateWindow();
    if (default_) default_->setFocus();
  }

  void Answer(ULONG id) {
    if (answered_ || !id) return;
    answered_ = true;
    hide();
    answer_(id);
  }

 protected:
  void keyPressEvent(QKeyEvent* e) override {
    if (e->key() == Qt::Key_Escape) {
      Answer(EscapeAnswer(buttons_));
      return;
    }
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
      auto* focused = qobject_cast<QPushButton*>(focusWidget());
      QPushButton* b = focused ? focused : default_;
      if (b) b->click();
      return;
    }
    QWidget::keyPressEvent(e);
  }

  void closeEvent(QCloseEvent* e) override {
    e->ignore();
    Answer(EscapeAnswer(buttons_));
  }

 private:
  std::function<void(ULONG)> answer_;
  HWND owner_;
  std::vector<ButtonSpec> buttons_;
  QPushButton* default_ = nullptr;
  bool answered_ = false;
};

ULONG Present(const MessageBox& box) {
  if (!GuiQueueExists()) {
    // Nobody can show it (the GUI thread's queue is gone, as after a
    // program's message loop): say it where it can be read, and go on.
    std::fprintf(stderr, "[message box] %s: %s\n", box.caption.c_str(), box.text.c_str());
    return FirstButtonOf(box.style);
  }
  if (IsGuiThread()) {
    ModalLoop loop(IsDesktopOrObject(box.owner) ? 0 : box.owner);
    auto* w = new BoxWidget(box, [&loop](ULONG id) { loop.End(id); });
    w->ShowBox();
    ULONG answer = loop.Run(FirstButtonOf(box.style));
    w->hide();
    w->deleteLater();
    ReactivateAfterModal(box.owner);
    return answer;
  }
  // Another thread: the GUI thread shows the box; this one waits.
  auto answer = std::make_shared<std::atomic<ULONG>>(0);
  std::function<void()> wakeWaiter = WakerOfThisThread();
  PostToGuiThread([box, answer, wakeWaiter] {
    auto* w = new BoxWidget(box, {});
    HWND owner = box.owner;
    w->SetAnswer([w, answer, wakeWaiter, owner](ULONG id) {
      answer->store(id);
      wakeWaiter();
      w->deleteLater();
      ReactivateAfterModal(owner);
    });
    w->ShowBox();
  });
  // The GUI thread may end its queue before anyone answers (the program
  // leaving its loop): then nobody ever will, and the box is answered as
  // one with nobody there.
  WaitHandlingSends([&] { return answer->load() != 0 || !GuiQueueExists(); });
  if (ULONG given = answer->load()) return given;
  std::fprintf(stderr, "[message box] %s: %s\n", box.caption.c_str(), box.text.c_str());
  return FirstButtonOf(box.style);
}

}  // namespace

void InstallMessageBoxPresenter() { SetDefaultMessageBoxPresenter(Present); }

}  // namespace os2p::qt
