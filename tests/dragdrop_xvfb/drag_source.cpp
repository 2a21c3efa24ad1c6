// A drag source as a file manager is one: a window that, when mouse button
// 1 is pressed on it, drags the files named on its command line as file
// URLs and offers to copy them.
//
//   drag_source X,Y,WIDTH,HEIGHT REPORTFILE FILE...
//
// Reports "ready" once shown, "started" when the drag begins, "action N"
// whenever the drop action a target offers changes, "ended N" with the
// action the drag ended with.
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

#include "report.h"

class Source : public QWidget {
 public:
  explicit Source(QList<QUrl> urls) : urls_(std::move(urls)) { setWindowTitle("Drag source"); }

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    if (event->button() != Qt::LeftButton) return;
    auto* drag = new QDrag(this);
    auto* mime = new QMimeData;
    mime->setUrls(urls_);
    drag->setMimeData(mime);
    connect(drag, &QDrag::actionChanged,
            [](Qt::DropAction action) { Report("action " + QString::number(int(action))); });
    Report("started");
    Qt::DropAction action = drag->exec(Qt::CopyAction, Qt::CopyAction);
    Report("ended " + QString::number(int(action)));
  }

 private:
  QList<QUrl> urls_;
};

int main(int argc, char** argv) {
  QApplication app(argc, argv);
  QStringList args = app.arguments();
  if (args.size() < 4) return 2;
  QStringList geometry = args[1].split(',');
  if (geometry.size() != 4) return 2;
  SetReportFile(args[2]);
  QList<QUrl> urls;
  for (int i = 3; i < args.size(); ++i) urls.push_back(QUrl::fromLocalFile(args[i]));
  Source source(urls);
  source.setGeometry(geometry[0].toInt(), geometry[1].toInt(), geometry[2].toInt(),
                     geometry[3].toInt());
  source.show();
  QTimer::singleShot(0, [] { Report("ready"); });
  return app.exec();
}
