/*
 * Checks the parser on text held in memory and the loader on files written to a temporary folder.
 * One well-formed source is compared panel by panel, while a table of damaged ones is checked by
 * the start of each message. The last test tells a missing file, a damaged one and a good one
 * apart by the loader's return code.
 */
#include "helplib.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "os2help.h"

namespace os2p::help {
namespace {

TEST(HelpLibrary, PanelsByNumberWithTitlesAndText) {
  // The source mixes both line endings and has a comment ahead of the header as well as one inside
  // a panel.
  const std::string source =
      "# shipped with the program\r\n"
      ".help 1\r\n"
      ".panel 1 Introduction\r\n"
      "\r\n"
      "First line.\r\n"
      "..dotted line\r\n"
      "   indented stays\r\n"
      "\r\n"
      "Last line.\r\n"
      "\r\n"
      "# comments are not text\n"
      ".panel 1150   Viewer search  \n"
      "Search text.\n";
  Library lib;
  std::string error;
  ASSERT_TRUE(ParseLibrary(source, lib, error)) << error;
  ASSERT_EQ(lib.panels.size(), 2u);
  EXPECT_EQ(lib.panels.at(1).title, "Introduction");
  // One of the two dots is gone, the indent and the inner blank line survive, and the blank lines
  // at both ends are dropped.
  EXPECT_EQ(lib.panels.at(1).text, "First line.\n.dotted line\n   indented stays\n\nLast line.");
  EXPECT_EQ(lib.panels.at(1150).title, "Viewer search");
  EXPECT_EQ(lib.panels.at(1150).text, "Search text.");
}

TEST(HelpLibrary, DamagedLibrariesAreRefusedWithTheLine) {
  struct Case {
    const char* source;
    const char* errorStart;
  };
  // 0 and 65536 lie just outside the accepted range. The source with nothing but a comment after
  // its header fails at the end of the input, so its message names the last line, 2.
  const Case cases[] = {
      {"", "line 0: not a help library"},
      {".panel 1 x\ntext\n", "line 1: not a help library"},
      {".help 2\n.panel 1 x\n", "line 1: not a help library"},
      {".help 1\ntext first\n.panel 1 x\n", "line 2: text before"},
      {".help 1\n.panel 1 a\n.panel 1 b\n", "line 3: panel 1 appears twice"},
      {".help 1\n.panel 0 zero\n", "line 2: panel number"},
      {".help 1\n.panel 65536 big\n", "line 2: panel number"},
      {".help 1\n.panel x1 letters\n", "line 2: panel number"},
      {".help 1\n.panel\n", "line 2: panel number"},
      {".help 1\n.panel 1 a\n.bold on\n", "line 3: unknown command \".bold\""},
      {".help 1\n.panels 1 a\n", "line 2: unknown command"},
      {".help 1\n# only a comment\n", "line 2: no panels"},
  };
  for (const Case& c : cases) {
    Library lib;
    std::string error;
    EXPECT_FALSE(ParseLibrary(c.source, lib, error)) << c.source;
    EXPECT_EQ(error.rfind(c.errorStart, 0), 0u) << c.source << " gave: " << error;
    // This matters most for the repeated panel and the unknown command, where panel 1 was already
    // stored when the error came.
    EXPECT_TRUE(lib.panels.empty());
  }
}

TEST(HelpLibrary, LoadTellsMissingFromInvalid) {
  // The process id keeps test runs going on at the same time out of each other's folder.
  auto dir = std::filesystem::temp_directory_path() / ("helplib." + std::to_string(getpid()));
  std::filesystem::create_directories(dir);
  Library lib;
  std::string error;
  EXPECT_EQ(LoadLibrary((dir / "absent.hlp").string(), lib, error), (ULONG)HMERR_OPEN_LIB_FILE);
  // The temporary stream closes at the end of the statement, so the file is complete before it is
  // loaded.
  std::ofstream(dir / "bad.hlp") << "PK\x03\x04 not text at all";
  EXPECT_EQ(LoadLibrary((dir / "bad.hlp").string(), lib, error), (ULONG)HMERR_INVALID_LIB_FILE);
  EXPECT_NE(error.find("bad.hlp"), std::string::npos);
  std::ofstream(dir / "good.hlp") << ".help 1\n.panel 7 Seven\nseven\n";
  EXPECT_EQ(LoadLibrary((dir / "good.hlp").string(), lib, error), (ULONG)NO_ERROR);
  EXPECT_EQ(lib.panels.at(7).text, "seven");
  std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace os2p::help
