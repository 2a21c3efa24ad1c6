// A drop target as a file manager's folder is one: a window that takes
// drops of file URLs and copies nothing itself; it reports what it got.
//
//   drop_target X,Y,WIDTH,HEIGHT REPORTFILE
//
// Reports "ready" once shown, "enter" when a drag with URLs comes over it,
// then for a drop one "file PATH" line per local file URL (in order) and
// "dropped".
#include <QApplication>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QMimeData>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "report.h"

class Target : public QWidget {
 public:
  Target() {
    setWindowTitle("Drop target");
    setAcceptDrops(true);
  }

 protected:
  void dragEnterEvent(QDragEnterEvent* event) override {
    if (!event->mimeData()->hasUrls()) return;
    Report("enter");
    event->setDropAction(Qt::CopyAction);
    event->accept();
  }
  void dragMoveEvent(QDragMoveEvent* event) override {
    event->setDropAction(Qt::CopyAction);
    event->accept();
  }
  void dropEvent(QDropEvent* event) override {
    for (const QUrl& url : event->mimeData()->urls()) {
      if (url.isLocalFile()) Report("file " + url.toLocalFile());
    }
    event->setDropAction(Qt::CopyAction);
    event->accept();
    Report("dropped");
  }
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList args = app.arguments();
  if (args.size() != 3) return 2;
  QStringList geometry = args[1].split(',');
  if (geometry.size() != 4) return 2;
  SetReportFile(args[2]);
  Target target;
  target.setGeometry(geometry[0].toInt(), geometry[1].toInt(), geometry[2].toInt(),
                     geometry[3].toInt());
  target.show();
  QTimer::singleShot(0, [] { Report("ready"); });
  return app.exec();
}
