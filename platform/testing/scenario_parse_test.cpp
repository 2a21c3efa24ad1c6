#include "scenario_parse.h"

#include <gtest/gtest.h>

namespace os2p::testing {
namespace {

TEST(ScenarioParse, QuotesKeepBlanksAndDosPathsNeedNoDoubling) {
  struct Case {
    const char* line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"start C:\\ARC\\TEST.ZIP", {"start", "C:\\ARC\\TEST.ZIP"}},
      {"wait title \"Demo [c:\\arc\\my file.zip]\"", {"wait", "title", "Demo [c:\\arc\\my file.zip]"}},
      {"wait box \"Drops of more than 100 files are not allowed;\\nIgnoring\"",
       {"wait", "box", "Drops of more than 100 files are not allowed;\nIgnoring"}},
      {"field 3 \"say \\\"hi\\\"\"", {"field", "3", "say \"hi\""}},
      {"file C:\\A.TXT \"\"", {"file", "C:\\A.TXT", ""}},
      {"  \tcommand   102\t", {"command", "102"}},
      {"drop C:\\DOCS\\", {"drop", "C:\\DOCS\\"}},  // unquoted, a trailing backslash is plain
      // Two backslashes are one: before an n, and at the end of a quoted word.
      {"answer file \"C:\\NEW\\\\n.txt\"", {"answer", "file", "C:\\NEW\\n.txt"}},
      {"drop \"C:\\MY DOCS\\\\\"", {"drop", "C:\\MY DOCS\\"}},
      {"file C:\\A.TXT \"\\\\\\\\server\"", {"file", "C:\\A.TXT", "\\\\server"}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words;
    std::string error;
    ASSERT_TRUE(SplitScenarioLine(c.line, words, error)) << c.line << ": " << error;
    EXPECT_EQ(words, c.words) << c.line;
  }
}

TEST(ScenarioParse, StepsCarryTheirLinesAndErrorsNameThem) {
  std::vector<ScenarioStep> steps;
  std::string error;
  ASSERT_TRUE(ParseScenario("# open it\r\n\nstart\r\n  wait status Ready\n", steps, error));
  ASSERT_EQ(steps.size(), 2u);
  EXPECT_EQ(steps[0].line, 3);
  EXPECT_EQ(steps[0].verb, "start");
  EXPECT_TRUE(steps[0].args.empty());
  EXPECT_EQ(steps[1].line, 4);
  EXPECT_EQ(steps[1].args, (std::vector<std::string>{"status", "Ready"}));
  EXPECT_EQ(steps[1].source, "wait status Ready");

  EXPECT_FALSE(ParseScenario("start\nwait title \"open\n", steps, error));
  EXPECT_EQ(error, "line 2: missing closing quote");
  // Inside quotes a backslash before the quote escapes it: a quoted word
  // ends in a backslash only when it is written twice.
  EXPECT_FALSE(ParseScenario("drop \"C:\\DOCS\\\"\n", steps, error));
  EXPECT_EQ(error, "line 1: missing closing quote");
  EXPECT_FALSE(ParseScenario("wait title \"a\"b\n", steps, error));
  EXPECT_EQ(error, "line 1: a quoted word must be followed by a blank");
}

}  // namespace
}  // namespace os2p::testing
