// The one command-line splitter, each case under both readings of \".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "words.h"

namespace {

using Words = std::vector<std::string>;

// Each row is split twice, once with default options and once with backslashEscapesQuote. The two
// expectations differ only where a backslash stands directly before a quote. In "C:\My Dir\" the
// plain reading closes the group at the last quote and keeps the backslash; the escaped reading
// takes \" as a literal quote, so the group stays open to the end of the text.
TEST(SplitWords, TableUnderEachOption) {
  struct Case {
    std::string text;
    Words plain;    // backslashes are plain characters
    Words escaped;  // \" is a quote inside the word
  };
  const Case cases[] = {
      {"", {}, {}},
      {"  \t ", {}, {}},
      {"  a\tb  ", {"a", "b"}, {"a", "b"}},
      {"\"two words\" x", {"two words", "x"}, {"two words", "x"}},
      {"a\"b c\"d", {"ab cd"}, {"ab cd"}},
      {"\"\" end", {"", "end"}, {"", "end"}},
      {"\"open  quote", {"open  quote"}, {"open  quote"}},
      {"C:\\DIR\\ \"C:\\My Dir\\\"", {"C:\\DIR\\", "C:\\My Dir\\"}, {"C:\\DIR\\", "C:\\My Dir\""}},
      {"say\\\"hi\\\"", {"say\\hi\\"}, {"say\"hi\""}},
      {"\\\\server\\share", {"\\\\server\\share"}, {"\\\\server\\share"}},
      {"a;b|c&d $(x) `y` 'q r'", {"a;b|c&d", "$(x)", "`y`", "'q", "r'"},
       {"a;b|c&d", "$(x)", "`y`", "'q", "r'"}},
      {"x > \"a b\"", {"x", ">", "a b"}, {"x", ">", "a b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(dosrules::WordTexts(c.text), c.plain);
    EXPECT_EQ(dosrules::WordTexts(c.text, {.backslashEscapesQuote = true}), c.escaped);
  }
}

// A caller that must tell a quoted ">" from a redirection sees each word as written.
TEST(SplitWords, KeepsEachWordAsWritten) {
  std::vector<dosrules::Word> words = dosrules::SplitWords("x \">\" > \"a b\"c say\\\"hi");
  // An assertion, not an expectation, because the loop below indexes two five-entry arrays by
  // words.size().
  ASSERT_EQ(words.size(), 5u);
  const char* raw[] = {"x", "\">\"", ">", "\"a b\"c", "say\\\"hi"};
  // The second and third words have the same text and differ only in raw. In the last word the
  // backslash stays and the quote opens a group that runs to the end.
  const char* text[] = {"x", ">", ">", "a bc", "say\\hi"};
  for (size_t i = 0; i < words.size(); ++i) {
    EXPECT_EQ(words[i].raw, raw[i]);
    EXPECT_EQ(words[i].text, text[i]);
  }
  words = dosrules::SplitWords("say\\\"hi", {.backslashEscapesQuote = true});
  ASSERT_EQ(words.size(), 1u);
  EXPECT_EQ(words[0].raw, "say\\\"hi");
  EXPECT_EQ(words[0].text, "say\"hi");
}

}  // namespace
