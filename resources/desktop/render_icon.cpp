// Build tool: renders the program's icon picture (XPM) as a PNG of a given
// size for the desktop's icon theme. Sizes that are multiples of the
// picture's are scaled without smoothing, so the pixels stay crisp.
//   render_icon kestro.xpm 64 cratewise.png
#include <QImage>
#include <cstdio>
#include <cstdlib>

int main(int argc, char* argv[]) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: render_icon PICTURE.xpm SIZE OUTPUT.png\n");
    return 2;
  }
  QImage picture(QString::fromLocal8Bit(argv[1]));
  int size = std::atoi(argv[2]);
  if (picture.isNull() || size <= 0) {
    std::fprintf(stderr, "render_icon: cannot read %s\n", argv[1]);
    return 1;
  }
  bool whole = size % picture.width() == 0 && size % picture.height() == 0;
  QImage icon = picture.convertToFormat(QImage::Format_ARGB32)
                    .scaled(size, size, Qt::KeepAspectRatio,
                            whole ? Qt::FastTransformation : Qt::SmoothTransformation);
  if (!icon.save(QString::fromLocal8Bit(argv[3]), "PNG")) {
    std::fprintf(stderr, "render_icon: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
