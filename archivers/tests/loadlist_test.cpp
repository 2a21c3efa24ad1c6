// The list file into the list box: each line's name is what stands before
// its last "*", in file order, whatever the lines' ends; both files go.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "loadlist.h"
#include "os2.h"
#include "testdrives.h"

namespace {

// Runs LoadFileList against a real list box and compares the box's items with the names expected
// from fv.lst. Window calls need the anchor block and message queue, which are made once for the
// suite, while each test gets its own list box. Each case writes its files to a temporary C:
// drive, loads the list and reads the items back through window messages.
class LoadFileListTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    hab_ = WinInitialize(0);
    ASSERT_NE(WinCreateMsgQueue(hab_, 0), 0u);
  }
  void SetUp() override {
    list_ = WinCreateWindow(HWND_DESKTOP, WC_LISTBOX, "", LS_MULTIPLESEL, 0, 0, 100, 100,
                            HWND_DESKTOP, HWND_TOP, 3, nullptr, nullptr);
    ASSERT_NE(list_, 0u);
  }
  void TearDown() override { WinDestroyWindow(list_); }

  // Reads the box back in index order, so a comparison with the result checks order as well as
  // content.
  std::vector<std::string> Items() const {
    std::vector<std::string> items;
    LONG count = LONGFROMMR(WinSendMsg(list_, LM_QUERYITEMCOUNT, 0, 0));
    for (LONG i = 0; i < count; ++i) {
      LONG length = LONGFROMMR(WinSendMsg(list_, LM_QUERYITEMTEXTLENGTH, MPFROMSHORT(i), 0));
      // The extra character leaves room for the terminator that comes with the text; the resize
      // below drops it again, so the strings compare equal to the expected names.
      std::string text(size_t(length) + 1, '\0');
      WinSendMsg(list_, LM_QUERYITEMTEXT, MPFROM2SHORT(i, length + 1), MPFROMP(text.data()));
      text.resize(size_t(length));
      items.push_back(text);
    }
    return items;
  }

  static HAB hab_;
  HWND list_ = 0;
};

HAB LoadFileListTest::hab_ = 0;

TEST_F(LoadFileListTest, EachLineGivesTheNameBeforeItsLastStar) {
  struct {
    const char* what;
    std::string file;
    std::vector<std::string> items;
  } cases[] = {
      {"plain lines", "readme.txt*\nsrc\\main.c*\n", {"readme.txt", "src\\main.c"}},
      {"DOS line ends", "a b.txt*\r\nc*\r\n", {"a b.txt", "c"}},
      {"a star inside the name", "x*y.txt*\n", {"x*y.txt"}},
      {"a line without a star", "whole line\n", {"whole line"}},
      {"an empty line", "one*\n\ntwo*\n", {"one", "", "two"}},
      {"the last line without its end", "first*\nlast*", {"first", "last"}},
      {"an empty file", "", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    os2p::fs::ScopedTestDrives drives;
    drives.WriteFile('C', "fv.lst", c.file);
    std::string capture = drives.WriteFile('C', "fv.cap", "the archiver's output\n");
    // An item already in the box shows that loading replaces the contents instead of adding to
    // them; even the empty file must leave no items.
    WinSendMsg(list_, LM_INSERTITEM, MPFROMSHORT(LIT_END), MPFROMP("left from before"));
    LoadFileList(list_);
    EXPECT_EQ(Items(), c.items);
    EXPECT_FALSE(std::ifstream(drives.HostDir('C') + "/fv.lst").good());
    EXPECT_FALSE(std::ifstream(capture).good());
  }
}

// A list of many names, far larger than any one read of the file.
TEST_F(LoadFileListTest, ALargeListArrivesWholeAndInOrder) {
  os2p::fs::ScopedTestDrives drives;
  std::vector<std::string> names;
  std::string file;
  // The repeated letter varies the name length by 0 to 60 characters, so line ends fall at
  // irregular offsets, and the running number makes each name unique, so a lost, doubled or
  // misplaced line breaks the comparison.
  for (int i = 0; i < 50000; ++i) {
    names.push_back("project " + std::to_string(i / 1000) + "/member " + std::to_string(i) +
                    std::string(size_t(i % 61), 'n') + ".txt");
    file += names.back() + "*\n";
  }
  drives.WriteFile('C', "fv.lst", file);
  LoadFileList(list_);
  EXPECT_TRUE(Items() == names);
}

}  // namespace
