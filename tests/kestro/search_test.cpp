// Searching in a viewer: the Search dialog, Search and Again forward from
// the cursor, with and without case, the messages and the beep, and each
// viewer's own search state.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.h"
#include "os2.h"
#include "viewer.h"
#include "viewer_session.h"

using namespace os2p::testing;
using namespace kestro_view_test;

namespace {

const std::string kText = "one Two ONE three one\nabc ABC\n";
const Members kMembers = {{"words.txt", kText}};
const Members kTwo = {{"a.txt", kText}, {"b.txt", kText}};
const std::pair<LONG, LONG> kNothing{-1, -1};

void SetCursor(Session& s, HWND client, LONG at) {
  SendOnProgramThread(s, TextWindow(s, client), MLM_SETSEL, MPFROMLONG(at), MPFROMLONG(at));
}

// Opens the Search dialog of this viewer from its menu command.
void OpenSearch(Session& s, HWND client) {
  ViewerCommand(s, client, IDM_SEARCH);
  s.Require(s.WaitForDialog("Search"));
}

// Presses a button of the dialog on top and waits until the dialog has gone.
// (The harness's own "no dialog" counts an open viewer as one.)
void PressAndClose(Session& s, USHORT id) {
  HWND dialog = s.ActiveDialog();
  s.Require(s.PressButton(id));
  s.Require(s.WaitUntil([&] { return !WinIsWindow(0, dialog); }, "the dialog dismissed"));
}

// Waits until the command has finished: the selection has moved, or a box
// has said not found. kNothing for not found.
std::pair<LONG, LONG> AwaitResult(Session& s, HWND client, std::pair<LONG, LONG> before) {
  bool notFound = false;
  s.Require(s.WaitUntil(
      [&] {
        for (const Box& box : s.Boxes()) notFound |= box.text.find("not found.") != std::string::npos;
        return notFound || Selection(s, client) != before;
      },
      "a match selected or not found"));
  return notFound ? kNothing : Selection(s, client);
}

// Searches through the dialog as a user does.
std::pair<LONG, LONG> Search(Session& s, HWND client, const std::string& text, bool matchCase) {
  s.ForgetBoxes();
  std::pair<LONG, LONG> before = Selection(s, client);
  OpenSearch(s, client);
  s.Require(s.SetField(ID_SEARCHTEXT, text));
  s.Require(s.SetChecked(ID_MATCHCASE, matchCase));
  PressAndClose(s, DID_OK);
  return AwaitResult(s, client, before);
}

std::pair<LONG, LONG> Again(Session& s, HWND client) {
  s.ForgetBoxes();
  std::pair<LONG, LONG> before = Selection(s, client);
  ViewerCommand(s, client, IDM_AGAIN);
  return AwaitResult(s, client, before);
}

// From where the cursor is, with case and without; text only before the
// cursor is not found.
TEST(ViewerSearch, CaseOnAndOffFromTheCursor) {
  WithViewers(kMembers, 1, [](Session& s, const std::vector<HWND>& v) {
    struct {
      LONG cursor;
      const char* text;
      bool matchCase;
      std::pair<LONG, LONG> found;
    } cases[] = {
        {0, "ONE", false, {0, 3}},     // "one" matches without case
        {0, "ONE", true, {8, 11}},
        {0, "two", false, {4, 7}},
        {0, "two", true, kNothing},    // only "Two"
        {12, "one", true, {18, 21}},
        {19, "Two", false, kNothing},  // only before the cursor
        {0, "abc ABC", false, {22, 29}},
        {0, "e\na", false, {20, 23}},  // across a line end
    };
    for (const auto& c : cases) {
      SetCursor(s, v[0], c.cursor);
      EXPECT_EQ(Search(s, v[0], c.text, c.matchCase), c.found) << c.text << " from " << c.cursor;
    }
  });
}

// Search, then Again: every occurrence in turn to the end of the text, then
// the not-found message; no wrap-around.
TEST(ViewerSearch, AgainStepsThroughEveryOccurrenceThenSaysNotFound) {
  WithViewers(kMembers, 1, [](Session& s, const std::vector<HWND>& v) {
    HWND client = v[0];
    EXPECT_EQ(Search(s, client, "one", false), std::make_pair(LONG(0), LONG(3)));
    EXPECT_EQ(Again(s, client), std::make_pair(LONG(8), LONG(11)));
    EXPECT_EQ(Again(s, client), std::make_pair(LONG(18), LONG(21)));
    EXPECT_EQ(Again(s, client), kNothing);
    std::vector<Box> boxes = s.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Search text\n'one'\nnot found.");
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].style, (ULONG)(MB_OK | MB_ERROR | MB_MOVEABLE));
    EXPECT_EQ(boxes[0].owner, client);
    EXPECT_EQ(boxes[0].parent, (HWND)HWND_DESKTOP);
    EXPECT_EQ(Selection(s, client), std::make_pair(LONG(18), LONG(21))) << "the last match stays";
    // From the keyboard and the toolbar too, once the cursor is back at the start.
    SetCursor(s, client, 0);
    s.Require(s.Key("Ctrl+A", TextWindow(s, client)));
    s.Require(s.WaitUntil([&] { return Selection(s, client) == std::make_pair(LONG(0), LONG(3)); },
                          "Ctrl+A searches again"));
    s.Require(s.PressToolbar(58));
    s.Require(s.WaitUntil([&] { return Selection(s, client) == std::make_pair(LONG(8), LONG(11)); },
                          "the toolbar's Again"));
  });
}

// The entry field takes 100 characters, of which the first 99 are the
// search text.
TEST(ViewerSearch, AHundredCharactersAreTakenAsNinetyNine) {
  const std::string prefix(99, 'q');
  const Members members = {{"long.txt", "start " + prefix + "Y end\n"}};
  WithViewers(members, 1, [&](Session& s, const std::vector<HWND>& v) {
    OpenSearch(s, v[0]);
    s.Require(s.SetField(ID_SEARCHTEXT, prefix + "X" + "more"));
    EXPECT_EQ(s.DialogField(ID_SEARCHTEXT), prefix + "X") << "the field holds 100";
    PressAndClose(s, DID_OK);
    EXPECT_EQ(AwaitResult(s, v[0], {0, 0}), std::make_pair(LONG(6), LONG(105)));
    PVIEWER pWin = nullptr;
    OnProgramThread(s, [&] { pWin = ViewerInfo(v[0]); });
    EXPECT_EQ(std::string(pWin->szSearch), prefix);
    EXPECT_EQ(std::string(pWin->szAgain), prefix);
  });
}

// The dialog opens with the last confirmed text and case option; Cancel
// keeps them for Again; an empty text is refused with the dialog left open;
// Help shows the dialog's panel.
TEST(ViewerSearch, DialogKeepsTheTextCancelChangesNothingEmptyIsRefused) {
  WithViewers(kMembers, 1, [](Session& s, const std::vector<HWND>& v) {
    HWND client = v[0];
    EXPECT_EQ(Search(s, client, "ONE", true), std::make_pair(LONG(8), LONG(11)));
    SetCursor(s, client, 0);
    s.Require(s.Key("Ctrl+S", TextWindow(s, client)));
    s.Require(s.WaitForDialog("Search"));
    EXPECT_EQ(s.DialogField(ID_SEARCHTEXT), "ONE");
    EXPECT_TRUE(s.ButtonChecked(ID_MATCHCASE));
    s.Require(s.PressButton(998));
    s.Require(s.WaitForHelp(HELP_SEARCH));
    s.Require(s.SetField(ID_SEARCHTEXT, "three"));
    s.Require(s.SetChecked(ID_MATCHCASE, false));
    PressAndClose(s, DID_CANCEL);
    EXPECT_EQ(Selection(s, client), std::make_pair(LONG(0), LONG(0))) << "Cancel searches nothing";
    EXPECT_EQ(Again(s, client), std::make_pair(LONG(8), LONG(11))) << "still ONE, with case";

    s.ForgetBoxes();
    OpenSearch(s, client);
    s.Require(s.SetField(ID_SEARCHTEXT, ""));
    s.Require(s.PressButton(DID_OK));
    s.Require(s.WaitForBox("No search string specified."));
    s.Require(s.WaitForDialog("Search"));
    std::vector<Box> boxes = s.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].caption, "Error");
    EXPECT_EQ(boxes[0].owner, s.ActiveDialog());
    PressAndClose(s, DID_CANCEL);
  });
}

// Again before any search only beeps; each viewer has its own search state.
TEST(ViewerSearch, AgainFirstBeepsAndEachViewerHasItsOwnState) {
  WithViewers(kTwo, 2, [](Session& s, const std::vector<HWND>& v) {
    size_t beeps = s.Beeps().size();
    s.ForgetBoxes();
    ViewerCommand(s, v[0], IDM_AGAIN);
    s.Require(s.WaitUntil([&] { return s.Beeps().size() == beeps + 1; }, "a beep"));
    EXPECT_EQ(s.Beeps().back(), std::make_pair(ULONG(880), ULONG(100)));
    EXPECT_TRUE(s.Boxes().empty());
    EXPECT_EQ(Selection(s, v[0]), std::make_pair(LONG(0), LONG(0)));

    EXPECT_EQ(Search(s, v[1], "three", true), std::make_pair(LONG(12), LONG(17)));
    OpenSearch(s, v[0]);
    EXPECT_EQ(s.DialogField(ID_SEARCHTEXT), "") << "the other viewer starts empty";
    EXPECT_FALSE(s.ButtonChecked(ID_MATCHCASE));
    PressAndClose(s, DID_CANCEL);
    ViewerCommand(s, v[0], IDM_AGAIN);
    s.Require(s.WaitUntil([&] { return s.Beeps().size() == beeps + 2; }, "a second beep"));
    EXPECT_EQ(Selection(s, v[1]), std::make_pair(LONG(12), LONG(17)));
  });
}

}  // namespace
