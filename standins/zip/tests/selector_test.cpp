// Which members the names of a command line select, and how the listing
// shows member names. (The DOS pattern rules themselves are tested with
// the shared matcher, in platform/dosrules.)
#include <gtest/gtest.h>

#include <set>

#include "report.h"
#include "selector.h"

namespace {

std::vector<std::vector<size_t>> SelectEach(const std::vector<std::string>& names,
                                            const std::vector<std::string>& filespecs) {
  standin::MemberSelector selector(filespecs);
  for (size_t i = 0; i < names.size(); ++i) selector.Offer(i, names[i]);
  std::vector<std::vector<size_t>> chosen;
  for (size_t f = 0; f < filespecs.size(); ++f) chosen.push_back(selector.Chosen(f));
  return chosen;
}

TEST(MemberSelector, PrefersAMembersOwnNameToItsPattern) {
  std::vector<std::string> names = {"star*.txt", "starX.txt", "Docs/",  "docs/a.txt", "README",
                                    "readme",    "a\nb",      "axb",    "back\\slash", "back/slash",
                                    " lead",     "lead",      "a^41",   "aA"};
  struct Case { const char* filespec; std::vector<size_t> chosen; } cases[] = {
      {"star*.txt", {0}},
      {"sta?X.txt", {1}},
      {"STAR*", {0, 1}},
      {"Docs", {2}},
      {"docs", {}},              // a literal name is matched with its case
      {"DOCS\\A.TXT", {}},
      {"DOCS\\A.*", {3}},        // a pattern ignores case and takes either separator
      {"README", {4}},
      {"readme", {5}},
      {"ReadMe", {}},
      {"READM?", {4, 5}},
      {"a^0Ab", {6}},            // as the listing shows "a<LF>b"
      {"a?b", {6, 7}},           // typed as a pattern, it is one
      {"back\\slash", {8}},
      {"back/slash", {9}},
      {"^20lead", {10}},
      {"lead", {11}},
      {"a^5E41", {12}},
      {"a^41", {12}},            // the stored name itself, typed
      {"nothing", {}},
  };
  std::vector<std::string> filespecs;
  for (const Case& c : cases) filespecs.push_back(c.filespec);
  std::vector<std::vector<size_t>> chosen = SelectEach(names, filespecs);
  for (size_t i = 0; i < filespecs.size(); ++i)
    EXPECT_EQ(chosen[i], cases[i].chosen) << filespecs[i];
}

// Every name as the listing shows it reads back as itself, and no two names
// are shown alike.
TEST(ShownNames, ReadBackAsTheNameShown) {
  std::vector<std::string> names = {"plain.txt", "with blank", "a\nb", "a^0Ab", "a^b",
                                    "^41",       " lead",      "trail ", "   ",  "tab\there",
                                    std::string("nul\0x", 5), "del\x7f", "caf\xc3\xa9"};
  std::set<std::string> shown;
  for (const std::string& name : names) {
    std::string s = standin::Printable(name), back;
    SCOPED_TRACE(s);
    for (unsigned char c : s) EXPECT_TRUE(c >= 0x20 && c != 0x7f);
    EXPECT_TRUE(s.front() != ' ' && s.back() != ' ');
    if (standin::ReadShownName(s, back))
      EXPECT_EQ(back, name);
    else
      EXPECT_EQ(s, name);
    EXPECT_TRUE(shown.insert(s).second) << "shown twice";
  }
  EXPECT_EQ(standin::Printable("plain.txt"), "plain.txt");
  EXPECT_EQ(standin::Printable("a^b"), "a^b");
}

}  // namespace
