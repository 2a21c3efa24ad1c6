// A panel's lines become paragraphs, headings and list items.
#include <gtest/gtest.h>

#include "helptext.h"

namespace {

using os2p::help::PanelBlocks;
using os2p::help::PanelHtml;
using os2p::help::TextBlock;

// Short names for the kinds keep the rows of expected blocks readable.
constexpr auto P = TextBlock::Paragraph;
constexpr auto H = TextBlock::Heading;
constexpr auto I = TextBlock::Item;

TEST(PanelText, LinesBecomeParagraphsHeadingsAndItems) {
  struct Case {
    const char* what;
    const char* text;
    std::vector<TextBlock> blocks;
  };
  // A line of nothing but blanks separates paragraphs like an empty one. Two dashes are too short
  // to underline, so they join the paragraph above, and four dashes with no line over them stay
  // text. "After the list." is not indented, so it leaves the item and opens a paragraph.
  const Case cases[] = {
      {"a paragraph's lines are rejoined", "The list shows\nthe members.\n\nAnother one.",
       {{P, "The list shows the members."}, {P, "Another one."}}},
      {"blanks at line ends and runs of blank lines",
       "  one  \n\ttwo\n\n\n   \nthree", {{P, "one two"}, {P, "three"}}},
      {"an underlined line is a heading", "Getting started\n---------------\nChoose File, Open.",
       {{H, "Getting started"}, {P, "Choose File, Open."}}},
      {"a short underline still counts; two dashes do not", "Use\n---\nx\n--",
       {{H, "Use"}, {P, "x --"}}},
      {"numbered items with indented continuations",
       "Steps:\n1. Open an archive\n   with Ctrl+O.\n2. Add files.\nAfter the list.",
       {{P, "Steps:"}, {I, "1. Open an archive with Ctrl+O."}, {I, "2. Add files."},
        {P, "After the list."}}},
      {"dash and star items", "- one\n  more\n* two", {{I, "- one more"}, {I, "* two"}}},
      {"a number without its dot and blank is text", "1.5 times\nas fast", {{P, "1.5 times as fast"}}},
      {"a line of dashes alone is text", "----", {{P, "----"}}},
      {"nothing", "", {}},
  };
  // Blocks compare by kind and text together, so the right words under the wrong kind fail too.
  for (const Case& c : cases) EXPECT_EQ(PanelBlocks(c.text), c.blocks) << c.what;
}

TEST(PanelText, RichTextEscapesEveryCharacterThatMeansMarkup) {
  std::string html = PanelHtml({{H, "A <b> & \"c\""}, {P, "x < y > z &amp;"}});
  EXPECT_EQ(html.find("<b>"), std::string::npos);
  EXPECT_NE(html.find("<h3>A &lt;b&gt; &amp; &quot;c&quot;</h3>"), std::string::npos) << html;
  // The input already holds an entity. Its ampersand is escaped again, so the reader sees the
  // characters as they were written.
  EXPECT_NE(html.find("<p>x &lt; y &gt; z &amp;amp;</p>"), std::string::npos) << html;
}

}  // namespace
