/*
 * Checks what the assertion macros show and do when a condition fails. Message boxes are recorded
 * and answered from a script, so a test sets the answer, lets a check fail and then compares the
 * recorded text, caption and style. Yes must let the code run on; No must end the process, which
 * is tested in a child process.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "assertion.h"
#include "msgbox_hook.h"

// The macros pick this name up from the file that uses them; the expected texts below contain it
// as "File:thread2".
static const char szModule[] = "thread2";

namespace {

class Assertion : public ::testing::Test {
 protected:
  // Boxes and answers outlive a single test, so both are cleared first; otherwise the exact box
  // counts would include earlier failures.
  void SetUp() override {
    os2p::win::ClearRecordedMessageBoxes();
    os2p::win::ClearMessageBoxScript();
  }
  void TearDown() override { os2p::win::ClearMessageBoxScript(); }
};

// Returns its argument so that a test can see execution continue past the failed check.
int CheckedValue(int value) {
  CHECK(value == 0);
  return value;
}

}  // namespace

TEST_F(Assertion, PassingChecksShowNothing) {
  HAB habThread = 1;
  HINI hIni = 5;
  CHECK(habThread);
  CHECK_ERR(habThread, hIni);
  EXPECT_TRUE(os2p::win::RecordedMessageBoxes().empty());
}

TEST_F(Assertion, ShortFormShowsLineModuleAndExpressionAndYesContinues) {
  os2p::win::ScriptMessageBoxAnswer(MBID_YES);
  HINI hIni = 0;
  // The number is taken one line above the check, so these two lines must stay adjacent.
  int line = __LINE__ + 1;
  CHECK(hIni);
  EXPECT_EQ(CheckedValue(3), 3) << "Yes goes on with the failed value";
  auto boxes = os2p::win::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 2u);
  EXPECT_EQ(boxes[0].text, "Line:" + std::to_string(line) + "\nFile:thread2\nExpression:hIni");
  EXPECT_EQ(boxes[0].caption, "Assertion failed. Continue?");
  EXPECT_EQ(boxes[0].style, (ULONG)MB_YESNO);
  EXPECT_EQ(boxes[0].parent, HWND_DESKTOP);
  EXPECT_EQ(boxes[0].owner, HWND_DESKTOP);
  // This box comes from CheckedValue(3) and quotes the condition as written there, not the value
  // 3.
  EXPECT_NE(boxes[1].text.find("Expression:value == 0"), std::string::npos);
}

TEST_F(Assertion, LongFormAddsTheLastErrorOfTheFailedCall) {
  os2p::win::ScriptMessageBoxAnswer(MBID_YES);
  HAB habThread = 1;
  // A post to a window that does not exist leaves PMERR_INVALID_HWND as the thread's error.
  BOOL fPosted = WinPostMsg(static_cast<HWND>(0x7ffe0001), 0, MPVOID, MPVOID);
  int line = __LINE__ + 1;
  CHECK_ERR(habThread, fPosted);
  auto boxes = os2p::win::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  // 00081001 is the error severity 0008 in the high word and the code 1001 in the low word.
  EXPECT_EQ(boxes[0].text, "Line: " + std::to_string(line) +
                               "\nFile: thread2\nLast Error: 00081001\nExpression: fPosted\n")
      << "PMERR_INVALID_HWND with its severity, as eight hexadecimal digits";
  EXPECT_EQ(boxes[0].caption, "Assertion failed. Continue?");
  EXPECT_EQ(boxes[0].style, (ULONG)MB_YESNO);
}

TEST_F(Assertion, NoLastErrorIsEightZeros) {
  os2p::win::ScriptMessageBoxAnswer(MBID_YES);
  HAB habThread = 1;
  // Reading the last error also resets it, so an earlier test's error cannot appear in this
  // message.
  WinGetLastError(habThread);  // cleared
  BOOL fDone = FALSE;
  CHECK_ERR(habThread, fDone);
  auto boxes = os2p::win::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_NE(boxes[0].text.find("\nLast Error: 00000000\n"), std::string::npos) << boxes[0].text;
}

TEST_F(Assertion, ExplicitTextsAreNotWrittenPastTheirBuffer) {
  os2p::win::ScriptMessageBoxAnswer(MBID_YES);
  std::string huge(5000, 'e');
  AssertFailed(7, "kestro", huge.c_str());
  auto boxes = os2p::win::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("Line:7\nFile:kestro\nExpression:eee", 0), 0u);
  // The 5000-character expression must arrive shortened, while the fixed beginning of the text
  // stays whole.
  EXPECT_LT(boxes[0].text.size(), huge.size());
}

TEST(AssertionDeathTest, NoEndsTheProgramWithExitCodeOne) {
  // This style runs the test program afresh for the child, which therefore sets its own scripted
  // answer inside the statement.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        os2p::win::ScriptMessageBoxAnswer(MBID_NO);
        HAB hab = 0;
        CHECK(hab);
        std::exit(0);  // not reached when the answer ends the program
      },
      ::testing::ExitedWithCode(1), "");
}
