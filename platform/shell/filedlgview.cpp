/*
 * Shows the open dialog with Qt widgets and turns what the user does into one full DOS path or a
 * cancel. The constructor splits the initial name into a directory and a pattern, the state that
 * the widgets display. Run builds the window, connects its signals and waits in a ModalLoop until
 * a handler ends it. Handlers that move to another folder or pattern change that state first and
 * then have Fill rebuild both lists from the host directory. Paths stay in DOS form throughout and
 * are mapped to host paths just for looking at the disk.
 */
#include "filedlgview.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QGridLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QScreen>
#include <QShortcut>
#include <QWidget>
#include <filesystem>

#include "hostfs.h"
#include "os2.h"
#include "qtwin.h"
#include "wininternal.h"

namespace os2p::shell {

// The pointers are null until Run creates the widgets as children of window, which then owns and
// deletes them. Code that joins names relies on the directory's trailing backslash.
struct FileDialogView::Widgets {
  QWidget window;
  QComboBox* drives = nullptr;
  QListWidget* folders = nullptr;
  QListWidget* files = nullptr;
  QLineEdit* name = nullptr;
  QLabel* where = nullptr;
  std::string directory;  // DOS, with trailing backslash
  std::string pattern;    // "*.*"
};

namespace {

// A host program has no extension, yet the system finds it as NAME.EXE
// (FindProgram): the dialog shows it where a pattern asks for .EXE files.
bool IsHostProgram(const std::filesystem::directory_entry& entry, const std::string& name) {
  std::error_code ec;
  // A name with a dot is left to the ordinary pattern match, so an executable "run.sh" is not
  // offered as a .EXE file.
  if (name.find('.') != std::string::npos || !entry.is_regular_file(ec)) return false;
  auto perms = entry.status(ec).permissions();
  using std::filesystem::perms;
  return (perms & (perms::owner_exec | perms::group_exec | perms::others_exec)) != perms::none;
}

bool MatchesSpec(const std::filesystem::directory_entry& entry, const std::string& name,
                 const std::string& pattern) {
  if (os2p::fs::MatchesFileSpec(pattern, name)) return true;
  // With "*.EXE", the executable "unzip" fails the first match and passes here as "unzip.EXE". The
  // suffix is used for matching alone; the list shows "unzip".
  return IsHostProgram(entry, name) && os2p::fs::MatchesFileSpec(pattern, name + ".EXE");
}

void Fill(FileDialogView::Widgets& ui) {
  // Both lists are emptied before the path is mapped, so a directory without a host path shows
  // nothing rather than the previous folder's entries.
  ui.folders->clear();
  ui.files->clear();
  ui.where->setText(QString::fromStdString(ui.directory));
  ui.drives->setCurrentText(QString::fromStdString(ui.directory.substr(0, 2)));
  std::string host;
  if (os2p::fs::ToHostPath(ui.directory.c_str(), host) != NO_ERROR) return;
  // A root such as "C:\" is exactly three characters long and has no parent to offer.
  if (ui.directory.size() > 3) ui.folders->addItem("..");
  std::error_code ec;
  std::vector<std::string> folders, files;
  // A directory that cannot be opened sets ec and yields an empty range. Folders are listed
  // whatever the pattern; it filters files alone.
  for (const auto& entry : std::filesystem::directory_iterator(host, ec)) {
    std::string name = entry.path().filename().string();
    if (entry.is_directory(ec))
      folders.push_back(name);
    else if (MatchesSpec(entry, name, ui.pattern))
      files.push_back(name);
  }
  // Directory iteration has no defined order. The sort compares bytes, so "DOSARC.EXE" comes
  // before "unzip", and ".." stays on top because it was added earlier.
  std::sort(folders.begin(), folders.end());
  std::sort(files.begin(), files.end());
  for (const auto& f : folders) ui.folders->addItem(QString::fromStdString(f));
  for (const auto& f : files) ui.files->addItem(QString::fromStdString(f));
}

bool IsDirectory(const std::string& dosPath) {
  std::string host;
  std::error_code ec;
  return os2p::fs::ToHostPath(dosPath.c_str(), host) == NO_ERROR &&
         std::filesystem::is_directory(host, ec);
}

void EnterFolder(FileDialogView::Widgets& ui, const std::string& folder) {
  if (folder == "..") {
    // "C:\DOCS\SUB\" loses its last backslash and is then cut after the one before, giving
    // "C:\DOCS\". This needs a directory below the root, which holds because Fill offers ".."
    // nowhere else.
    std::string dir = ui.directory.substr(0, ui.directory.size() - 1);
    ui.directory = dir.substr(0, dir.find_last_of('\\') + 1);
  } else {
    ui.directory += folder + "\\";
  }
  Fill(ui);
}

}  // namespace

FileDialogView::FileDialogView(const FileDialog& request, HWND hwndOwner)
    : ui_(std::make_unique<Widgets>()), request_(request), owner_(hwndOwner) {
  std::string filespec = request.initial.empty() ? "*.*" : request.initial;
  size_t cut = filespec.find_last_of("\\:");
  // "C:\DOCS\*.TXT" gives "*.TXT", and "C:\DOCS\" leaves nothing, so it becomes "*.*". A plain
  // name such as "A.TXT" serves as a pattern that matches itself.
  ui_->pattern = cut == std::string::npos ? filespec : filespec.substr(cut + 1);
  if (ui_->pattern.empty()) ui_->pattern = "*.*";
  ui_->directory = DirectoryOfSpec(filespec);
}

// Defined here because unique_ptr can delete Widgets only where the type is complete; the header
// merely declares it.
FileDialogView::~FileDialogView() = default;

FileDialogAnswer FileDialogView::Run() {
  std::string error;
  if (!os2p::qt::EnsureApplication(&error)) return std::nullopt;
  shown_ = true;
  Widgets& ui = *ui_;
  ui.window.setWindowTitle(QString::fromStdString(request_.title.empty() ? "Open" : request_.title));
  ui.window.setWindowFlag(Qt::Dialog);
  auto* grid = new QGridLayout(&ui.window);
  ui.where = new QLabel(&ui.window);
  ui.drives = new QComboBox(&ui.window);
  for (const auto& drive : os2p::fs::Drives())
    ui.drives->addItem(QString("%1:").arg(QChar(drive.letter)));
  ui.drives->setCurrentText(QString::fromStdString(ui.directory.substr(0, 2)));
  ui.folders = new QListWidget(&ui.window);
  ui.files = new QListWidget(&ui.window);
  ui.name = new QLineEdit(QString::fromStdString(ui.pattern), &ui.window);
  auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &ui.window);
  grid->addWidget(new QLabel("Open filename:", &ui.window), 0, 0, 1, 2);
  grid->addWidget(ui.name, 1, 0, 1, 2);
  grid->addWidget(new QLabel("Drive:", &ui.window), 2, 0);
  grid->addWidget(ui.drives, 3, 0);
  grid->addWidget(ui.where, 2, 1);
  grid->addWidget(new QLabel("Directory:", &ui.window), 4, 0);
  grid->addWidget(new QLabel("File:", &ui.window), 4, 1);
  grid->addWidget(ui.folders, 5, 0);
  grid->addWidget(ui.files, 5, 1);
  grid->addWidget(buttons, 6, 0, 1, 2);
  Fill(ui);

  // The handlers below capture loop and answer by reference, so they belong to this call of Run
  // and must not fire after it returns.
  os2p::win::ModalLoop loop(owner_);
  FileDialogAnswer answer;
  auto accept = [&] {
    std::string typed = ui.name->text().trimmed().toStdString();
    if (typed.empty()) return;
    // Relative names are taken against the folder shown: "A.TXT" in "C:\DOCS\" becomes
    // "C:\DOCS\A.TXT".
    std::string chosen = QualifyChosen(typed, ui.directory + ui.pattern);
    // A pattern shows what matches it, in the directory it names if any; a
    // directory is entered. Neither ends the dialog.
    size_t cut = chosen.find_last_of('\\');
    std::string folder = chosen.substr(0, cut + 1), last = chosen.substr(cut + 1);
    if (typed.find_first_of("*?") != std::string::npos) {
      // If the folder does not exist, the current one stays, but the new pattern still applies to
      // it.
      if (IsDirectory(folder)) ui.directory = folder;
      ui.pattern = last;
      Fill(ui);
      return;
    }
    if (IsDirectory(chosen)) {
      // "C:\" already ends in a backslash, while "C:\BIN" needs one; without it the next name
      // would be joined as "C:\BINunzip".
      ui.directory = chosen.back() == '\\' ? chosen : chosen + "\\";
      Fill(ui);
      return;
    }
    // The name is not checked for existence. It is stored before the loop ends because Run reads
    // it afterwards.
    answer = chosen;
    loop.End(DID_OK);
  };
  QObject::connect(buttons, &QDialogButtonBox::accepted, &ui.window, accept);
  // The window is a plain QWidget, not a QDialog, so Return has to be connected by hand.
  QObject::connect(ui.name, &QLineEdit::returnPressed, &ui.window, accept);
  QObject::connect(buttons, &QDialogButtonBox::rejected, &ui.window, [&] { loop.End(DID_CANCEL); });
  // Clearing the list reports an empty current text; without the test, each refill could wipe the
  // name field.
  QObject::connect(ui.files, &QListWidget::currentTextChanged, &ui.window,
                   [&](const QString& text) { if (!text.isEmpty()) ui.name->setText(text); });
  // accept reads the name field, which the connection above fills when an item becomes current.
  QObject::connect(ui.files, &QListWidget::itemActivated, &ui.window, [&] { accept(); });
  // The text is copied before the call, since Fill deletes the item while EnterFolder runs.
  QObject::connect(ui.folders, &QListWidget::itemActivated, &ui.window,
                   [&](QListWidgetItem* item) { EnterFolder(ui, item->text().toStdString()); });
  // textActivated reports choices by the user only, so setCurrentText in Fill does not come back
  // here. Choosing a drive goes to its root.
  QObject::connect(ui.drives, &QComboBox::textActivated, &ui.window, [&](const QString& drive) {
    ui.directory = drive.toStdString() + "\\";
    Fill(ui);
  });
  ui.window.resize(420, 320);
  if (request_.flags & FDS_CENTER) {
    QWidget* ownerWidget = os2p::qt::WidgetOf(os2p::win::TopLevelFrameOf(owner_));
    QRect area = ownerWidget ? ownerWidget->frameGeometry()
                             : QGuiApplication::primaryScreen()->availableGeometry();
    // The offset is half of the 420 by 320 size set above.
    ui.window.move(area.center() - QPoint(210, 160));
  }
  // As PM's file dialog: the keyboard starts in the name field, its text
  // selected, so that a typed name replaces the pattern.
  ui.name->setFocus(Qt::OtherFocusReason);
  ui.name->selectAll();
  // Esc cancels, as in every dialog.
  auto* escape = new QShortcut(QKeySequence(Qt::Key_Escape), &ui.window);
  QObject::connect(escape, &QShortcut::activated, &ui.window, [&] { loop.End(DID_CANCEL); });
  os2p::qt::KeepAboveOwner(&ui.window, owner_);
  ui.window.show();
  ui.window.activateWindow();
  ULONG result = loop.Run(DID_CANCEL);
  ui.window.hide();
  os2p::win::ReactivateAfterModal(owner_);
  // Any result but DID_OK counts as Cancel.
  return result == DID_OK ? answer : std::nullopt;
}

}  // namespace os2p::shell
