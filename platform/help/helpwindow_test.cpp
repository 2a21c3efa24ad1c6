// The help window as a reader sees it (offscreen): paragraphs rejoined and
// wrapped to the window, headings set apart, Esc closing it.
#include <gtest/gtest.h>

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QScrollBar>
#include <QTest>
#include <QTextBlock>
#include <QTextBrowser>
#include <QTextDocument>

#include "helpwindow.h"
#include "os2.h"

namespace {

class HelpWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    HAB hab = WinInitialize(0);
    ASSERT_NE(WinCreateMsgQueue(hab, 0), 0u);
  }
  void ShowAndLayOut(const std::string& text, int width) {
    window_.Window()->resize(width, 400);
    window_.Show("Demo - Panel", "Panel", text);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window_.Window()));
    QApplication::processEvents();
  }
  // The document's blocks with text, and how many lines each is laid out in.
  struct Shown {
    std::string text;
    int lines;
    bool bold;
  };
  std::vector<Shown> Blocks() {
    std::vector<Shown> out;
    QTextDocument* doc = window_.Body()->document();
    for (QTextBlock b = doc->begin(); b.isValid(); b = b.next()) {
      if (b.text().isEmpty()) continue;
      bool bold = b.charFormat().fontWeight() >= QFont::Bold ||
                  (b.begin() != b.end() && b.begin().fragment().charFormat().fontWeight() >= QFont::Bold);
      out.push_back({b.text().toStdString(), b.layout() ? b.layout()->lineCount() : 0, bold});
    }
    return out;
  }
  os2p::help::HelpWindow window_;
};

const char kText[] =
    "The list shows the members of the archive in the order the archive holds\n"
    "them; select one or more of them with the mouse before Delete, View or\n"
    "Extract, and the status line tells you what is going on.\n"
    "\n"
    "Getting started\n"
    "---------------\n"
    "1. Choose File, Open.\n";

TEST_F(HelpWindowTest, ParagraphsAreRejoinedAndWrapToTheWindow) {
  ShowAndLayOut(kText, 600);
  std::vector<Shown> wide = Blocks();
  ASSERT_EQ(wide.size(), 3u);
  EXPECT_EQ(wide[0].text.find('\n'), std::string::npos);
  EXPECT_EQ(wide[0].text.rfind("The list shows the members of the archive in the order the archive holds them;", 0), 0u)
      << wide[0].text;
  EXPECT_EQ(wide[1].text, "Getting started");
  EXPECT_TRUE(wide[1].bold) << "a heading stands out";
  EXPECT_FALSE(wide[0].bold);
  EXPECT_EQ(wide[2].text, "1. Choose File, Open.");

  // Narrower: the same paragraph takes more lines, and nothing needs a
  // sideways scroll.
  window_.Window()->resize(260, 400);
  QApplication::processEvents();
  window_.Body()->document()->documentLayout()->documentSize();  // lay out now
  std::vector<Shown> narrow = Blocks();
  ASSERT_EQ(narrow.size(), 3u);
  EXPECT_GT(narrow[0].lines, wide[0].lines);
  EXPECT_FALSE(window_.Body()->horizontalScrollBar()->isVisible());
}

TEST_F(HelpWindowTest, EscClosesTheWindow) {
  ShowAndLayOut("Some help.", 400);
  ASSERT_TRUE(window_.IsVisible());
  window_.Body()->setFocus();
  QTest::keyClick(window_.Body(), Qt::Key_Escape);
  EXPECT_FALSE(window_.IsVisible());
  // Shown again for the next panel.
  window_.Show("Demo - Two", "Two", "More help.");
  EXPECT_TRUE(window_.IsVisible());
}

}  // namespace
