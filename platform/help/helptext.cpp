/*
 * Reshapes a panel's text in two steps: PanelBlocks sorts its lines into headings, items and
 * paragraphs, and PanelHtml turns those blocks into markup. A single flag carries over from line
 * to line and tells whether the last block may still grow. The order of the tests in the loop
 * decides what a line becomes: blank, underlined, item, continuation, and otherwise a new
 * paragraph. Escaping waits until the markup is built, so the blocks themselves hold plain text.
 */
#include "helptext.h"

#include <cctype>

namespace os2p::help {
namespace {

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // Running up to and including the size gives a last line after a closing break: "a\n" yields "a"
  // and an empty line.
  while (start <= text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}

std::string Trimmed(const std::string& line) {
  size_t begin = line.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  size_t end = line.find_last_not_of(" \t");
  return line.substr(begin, end - begin + 1);
}

bool IsBlank(const std::string& line) { return Trimmed(line).empty(); }

bool IsUnderline(const std::string& line) {
  std::string t = Trimmed(line);
  return t.size() >= 3 && t.find_first_not_of('-') == std::string::npos;
}

bool IsIndented(const std::string& line) { return !line.empty() && (line[0] == ' ' || line[0] == '\t'); }

bool StartsItem(const std::string& line) {
  if (line.rfind("- ", 0) == 0 || line.rfind("* ", 0) == 0) return true;
  size_t digits = 0;
  while (digits < line.size() && std::isdigit(static_cast<unsigned char>(line[digits]))) ++digits;
  // The blank after the dot is required: "12. x" starts an item, "1.5 times" does not.
  return digits > 0 && line.compare(digits, 2, ". ") == 0;
}

void Join(std::string& text, const std::string& line) {
  std::string t = Trimmed(line);
  if (t.empty()) return;
  if (!text.empty()) text += ' ';
  text += t;
}

std::string Escaped(const std::string& text) {
  std::string out;
  // Each character is looked at once, so the ampersand of an added entity is not escaped again.
  for (char c : text) {
    switch (c) {
      case '&': out += "&amp;"; break;
      case '<': out += "&lt;"; break;
      case '>': out += "&gt;"; break;
      case '"': out += "&quot;"; break;
      default: out += c;
    }
  }
  return out;
}

}  // namespace

std::vector<TextBlock> PanelBlocks(const std::string& text) {
  std::vector<TextBlock> blocks;
  std::vector<std::string> lines = Lines(text);
  bool open = false;  // the last block takes more lines
  for (size_t i = 0; i < lines.size(); ++i) {
    const std::string& line = lines[i];
    if (IsBlank(line)) {
      open = false;
    } else if (i + 1 < lines.size() && IsUnderline(lines[i + 1]) && !IsUnderline(line)) {
      blocks.push_back({TextBlock::Heading, Trimmed(line)});
      open = false;
      // Steps over the dashes, which would otherwise come round as a paragraph of their own.
      ++i;
    } else if (StartsItem(line)) {
      blocks.push_back({TextBlock::Item, Trimmed(line)});
      open = true;
    } else if (open && (blocks.back().kind != TextBlock::Item || IsIndented(line))) {
      // An open paragraph takes the line whatever its indent, an open item just an indented one.
      // The flag is set only after a block was added, so back() has something to return.
      Join(blocks.back().text, line);
    } else {
      blocks.push_back({TextBlock::Paragraph, Trimmed(line)});
      open = true;
    }
  }
  return blocks;
}

std::string PanelHtml(const std::vector<TextBlock>& blocks) {
  std::string html;
  for (const TextBlock& block : blocks) {
    switch (block.kind) {
      case TextBlock::Heading: html += "<h3>" + Escaped(block.text) + "</h3>"; break;
      case TextBlock::Item:
        // A hanging indent: wrapped lines stand clear of the item's mark.
        html += "<p style=\"margin-left:24px; text-indent:-16px; margin-top:0px; margin-bottom:4px\">" + Escaped(block.text) + "</p>";
        break;
      case TextBlock::Paragraph: html += "<p>" + Escaped(block.text) + "</p>"; break;
    }
  }
  return html;
}

}  // namespace os2p::help
