/*
 * Checks the life of drag information blocks and string handles through the Drg calls: item layout
 * and bounds, truncation of names, and the hold that keeps a block alive across a target's free.
 * Each test makes its own blocks and handles.
 */
#include "draginfo.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {

TEST(DragInfo, ItemsSitBehindTheHeaderInOrder) {
  PDRAGINFO info = DrgAllocDraginfo(3);
  ASSERT_NE(info, nullptr);
  EXPECT_EQ(info->cditem, 3);
  EXPECT_EQ(sizeof(DRAGITEM), 36u);
  EXPECT_EQ(sizeof(DRAGIMAGE), 24u);
  for (ULONG i = 0; i < 3; ++i) {
    DRAGITEM item{};
    item.ulItemID = 100 + i;
    item.hstrSourceName = DrgAddStrHandle(("file" + std::to_string(i)).c_str());
    ASSERT_TRUE(DrgSetDragitem(info, &item, sizeof item, i));
  }
  DRAGITEM extra{};
  // Index 3 is one past the last of three items; the next call has a valid index but a buffer one
  // byte too short.
  EXPECT_FALSE(DrgSetDragitem(info, &extra, sizeof extra, 3));
  EXPECT_FALSE(DrgSetDragitem(info, &extra, sizeof extra - 1, 0));
  // A program may step through the items from the first one's pointer.
  PDRAGITEM walk = DrgQueryDragitemPtr(info, 0);
  for (ULONG i = 0; i < 3; ++i, ++walk) {
    EXPECT_EQ(walk, DrgQueryDragitemPtr(info, i));
    EXPECT_EQ(walk->ulItemID, 100 + i);
    EXPECT_EQ(os2p::drg::StringOf(walk->hstrSourceName), "file" + std::to_string(i));
  }
  EXPECT_EQ(DrgQueryDragitemPtr(info, 3), nullptr);
  EXPECT_TRUE(DrgFreeDraginfo(info));
  EXPECT_FALSE(DrgAccessDraginfo(info));
  EXPECT_EQ(DrgQueryDragitemPtr(info, 0), nullptr);
  EXPECT_EQ(DrgAllocDraginfo(0), nullptr);
}

TEST(DragInfo, StringNamesAreCutToTheBufferAndAlwaysTerminated) {
  HSTR h = DrgAddStrHandle("C:\\DOCS\\");
  char buf[6];
  // Filled with a non-zero byte so that the terminator found at index 5 must have been written by
  // the call.
  std::memset(buf, 'x', sizeof buf);
  EXPECT_EQ(DrgQueryStrName(h, sizeof buf, buf), 5u);
  EXPECT_STREQ(buf, "C:\\DO");
  char big[256];
  EXPECT_EQ(DrgQueryStrName(h, sizeof big, big), 8u);
  EXPECT_STREQ(big, "C:\\DOCS\\");
  EXPECT_EQ(DrgQueryStrNameLen(h), 8u);
  // Old content shows that a failed lookup empties the buffer and does not leave it untouched.
  std::strcpy(big, "stale");
  EXPECT_EQ(DrgQueryStrName(0, sizeof big, big), 0u);  // an item without a name gives ""
  EXPECT_STREQ(big, "");
  EXPECT_EQ(DrgAddStrHandle(nullptr), 0u);
  EXPECT_TRUE(DrgDeleteStrHandle(h));
  EXPECT_FALSE(DrgDeleteStrHandle(h));
}

TEST(DragInfo, HeldBlockOutlivesTheTargetsFree) {
  PDRAGINFO info = DrgAllocDraginfo(1);
  os2p::drg::HoldDraginfo(info);
  EXPECT_TRUE(DrgFreeDraginfo(info));  // the drop target is done with it
  EXPECT_TRUE(DrgAccessDraginfo(info));  // the source still has it
  // Passing false only ends the hold, so the block is still there for the source's own free, which
  // now really removes it.
  os2p::drg::ReleaseDraginfo(info, false);
  EXPECT_TRUE(DrgFreeDraginfo(info));
  EXPECT_FALSE(DrgAccessDraginfo(info));
}

}  // namespace
