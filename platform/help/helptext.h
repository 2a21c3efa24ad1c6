// A panel's text laid out for reading: the lines of the library are as an
// editor wrapped them, so the help window rejoins each paragraph and wraps
// it again to its own width.
//
// - Blank lines separate paragraphs; the lines of one paragraph are joined
//   with single blanks.
// - A line underlined by a line of dashes (three or more, nothing else) is
//   a heading.
// - A line that begins with a list mark ("1. ", "- ", "* ") starts an item;
//   the indented lines after it continue that item.
#pragma once

#include <string>
#include <vector>

namespace os2p::help {

struct TextBlock {
  enum Kind { Paragraph, Heading, Item } kind = Paragraph;
  std::string text;  // rejoined, blanks at its ends removed
  bool operator==(const TextBlock&) const = default;
};

std::vector<TextBlock> PanelBlocks(const std::string& text);

// The blocks as rich text for Qt's text browser, every character escaped.
std::string PanelHtml(const std::vector<TextBlock>& blocks);

}  // namespace os2p::help
