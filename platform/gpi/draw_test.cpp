// Drawing through a presentation space onto an image, read back pixel by
// pixel in PM coordinates (origin bottom left).
#include <gtest/gtest.h>

#include <QImage>
#include <QPainter>

#include "os2gpi.h"
#include "ps.h"

namespace {

// An image with a painter and a presentation space bound to it. The order of the members matters:
// painter_ is destroyed before image_, as a QPainter must not outlive what it paints on, and the
// destructor unbinds the handle before either goes.
class Canvas {
 public:
  Canvas(int w, int h) : image_(w, h, QImage::Format_RGB32) {
    image_.fill(Qt::white);
    painter_ = std::make_unique<QPainter>(&image_);
    hps_ = os2p::gpi::BindPresentationSpace(painter_.get(), h, 0);
  }
  ~Canvas() { os2p::gpi::UnbindPresentationSpace(hps_); }
  HPS hps() const { return hps_; }
  // Colour at PM point (x, y); ends painting first so the image is complete.
  QColor At(int x, int y) {
    // Ends painting for good, so a test must do all its drawing on a canvas before the first At().
    if (painter_) painter_->end();
    return image_.pixelColor(x, image_.height() - 1 - y);
  }

 private:
  QImage image_;
  std::unique_ptr<QPainter> painter_;
  HPS hps_ = 0;
};

// The exact colours expected for the indexes used below; kPale stands for both CLR_PALEGRAY and
// SYSCLR_MENU.
const QColor kBlack(0, 0, 0), kWhite(255, 255, 255), kDark(128, 128, 128), kPale(204, 204, 204);

TEST(Gpi, LinesRunFromTheCurrentPositionInPmCoordinatesWithBothEnds) {
  Canvas c(20, 10);
  POINTL from{2, 1}, to{8, 1}, up{8, 6};
  ASSERT_TRUE(GpiSetColor(c.hps(), CLR_DARKGRAY));
  ASSERT_TRUE(GpiMove(c.hps(), &from));
  ASSERT_EQ(GpiLine(c.hps(), &to), GPI_OK);
  ASSERT_EQ(GpiLine(c.hps(), &up), GPI_OK);  // continues from where the last line ended
  EXPECT_EQ(c.At(2, 1), kDark);
  EXPECT_EQ(c.At(8, 1), kDark);
  EXPECT_EQ(c.At(8, 6), kDark);
  EXPECT_EQ(c.At(5, 3), kWhite);
  EXPECT_EQ(c.At(1, 1), kWhite);
  // One pixel past the end: the pen's square cap must not make the line longer.
  EXPECT_EQ(c.At(9, 1), kWhite);
  EXPECT_EQ(c.At(8, 7), kWhite);
  // With height 10, a line drawn at Qt row 1 by mistake would show up at PM y 8.
  EXPECT_EQ(c.At(2, 8), kWhite);  // would be dark if y were not flipped
}

TEST(Gpi, BoxesOutlineOrFillBetweenInclusiveCorners) {
  Canvas c(20, 20);
  POINTL a{2, 3}, b{10, 12};
  GpiSetColor(c.hps(), CLR_BLACK);
  GpiMove(c.hps(), &a);
  ASSERT_EQ(GpiBox(c.hps(), DRO_OUTLINE, &b, 0, 0), GPI_OK);
  for (auto [x, y] : {std::pair{2, 3}, {10, 3}, {2, 12}, {10, 12}, {6, 3}, {2, 7}})
    EXPECT_EQ(c.At(x, y), kBlack) << x << "," << y;
  EXPECT_EQ(c.At(6, 7), kWhite);
  EXPECT_EQ(c.At(11, 12), kWhite);
  EXPECT_EQ(c.At(10, 13), kWhite);

  // A second canvas, because At() has already ended the first one's painter.
  Canvas f(20, 20);
  GpiSetColor(f.hps(), CLR_PALEGRAY);
  POINTL corner{2, 3};
  GpiMove(f.hps(), &corner);
  ASSERT_EQ(GpiBox(f.hps(), DRO_OUTLINEFILL, &b, 0, 0), GPI_OK);
  EXPECT_EQ(f.At(6, 7), kPale);
  EXPECT_EQ(f.At(10, 12), kPale);
  EXPECT_EQ(f.At(11, 7), kWhite);
  // 7 has both the fill and outline bits but lies above DRO_OUTLINEFILL, so it is refused before
  // anything is drawn.
  EXPECT_EQ(GpiBox(f.hps(), 7, &b, 0, 0), GPI_ERROR);
}

TEST(Gpi, FillRectLeavesOutRightAndTopEdges) {
  Canvas c(10, 10);
  // The fields run left, bottom, right, top, so x 1 to 4 and y 2 to 5 are filled.
  RECTL r{1, 2, 5, 6};
  ASSERT_TRUE(WinFillRect(c.hps(), &r, SYSCLR_MENU));
  EXPECT_EQ(c.At(1, 2), kPale);
  EXPECT_EQ(c.At(4, 5), kPale);
  EXPECT_EQ(c.At(5, 5), kWhite);
  EXPECT_EQ(c.At(4, 6), kWhite);
  EXPECT_EQ(c.At(0, 2), kWhite);
  EXPECT_EQ(c.At(1, 1), kWhite);
}

TEST(Gpi, ColourIndexesHaveTheirSystemValues) {
  EXPECT_EQ(CLR_BLACK, -1);
  EXPECT_EQ(CLR_WHITE, -2);
  EXPECT_EQ(CLR_DARKGRAY, 8);
  EXPECT_EQ(CLR_PALEGRAY, 15);
  EXPECT_EQ(SYSCLR_WINDOW, -20);
  EXPECT_EQ(SYSCLR_MENU, -21);
  EXPECT_NE(os2p::gpi::ColorOfIndex(CLR_DARKGRAY), os2p::gpi::ColorOfIndex(CLR_PALEGRAY));
  EXPECT_NE(os2p::gpi::ColorOfIndex(CLR_BLACK), os2p::gpi::ColorOfIndex(CLR_WHITE));
}

TEST(Gpi, BitmapDrawnWithItsLowerLeftCornerAtThePoint) {
  QImage picture(3, 2, QImage::Format_RGB32);
  picture.fill(Qt::red);
  // QImage counts rows from the top, so row 1 of 2 is the bottom one. The single blue pixel shows
  // whether the picture was drawn upside down or mirrored.
  picture.setPixelColor(0, 1, Qt::blue);  // bottom-left pixel in PM terms
  HBITMAP hbm = os2p::gpi::AddBitmap(picture);
  Canvas c(10, 10);
  POINTL at{4, 5};
  ASSERT_TRUE(WinDrawBitmap(c.hps(), hbm, nullptr, &at, CLR_BACKGROUND, CLR_BACKGROUND, DBM_NORMAL));
  EXPECT_EQ(c.At(4, 5), QColor(Qt::blue));
  // Drawn at (4,5), the 3 by 2 picture covers x 4 to 6 and y 5 to 6, so this is its top right
  // pixel.
  EXPECT_EQ(c.At(6, 6), QColor(Qt::red));
  EXPECT_EQ(c.At(7, 5), kWhite);
  EXPECT_EQ(c.At(4, 7), kWhite);
  EXPECT_TRUE(GpiDeleteBitmap(hbm));
  EXPECT_FALSE(GpiDeleteBitmap(hbm));
  Canvas d(10, 10);
  // The handle of a deleted bitmap must be refused even on a valid presentation space.
  EXPECT_FALSE(WinDrawBitmap(d.hps(), hbm, nullptr, &at, 0, 0, DBM_NORMAL));
}

// 12345 stands for a handle that was never bound. GpiLine reports this as GPI_ERROR, the others as
// FALSE.
TEST(Gpi, UnboundHandlesAreRefused) {
  POINTL p{1, 1};
  RECTL r{0, 0, 1, 1};
  EXPECT_FALSE(GpiSetColor(12345, CLR_BLACK));
  EXPECT_FALSE(GpiMove(12345, &p));
  EXPECT_EQ(GpiLine(12345, &p), GPI_ERROR);
  EXPECT_FALSE(WinFillRect(12345, &r, CLR_BLACK));
}

}  // namespace
