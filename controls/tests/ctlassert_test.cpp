// A failed check in the controls ends the program as the run-time library's
// standard assertion does, whatever the build's NDEBUG says.
#include <gtest/gtest.h>

#include "ctlassert.h"

namespace {

void CheckRecord(void* pRecord) {
  CONTROL_ASSERT(pRecord);
}

TEST(ControlAssert, AFailedCheckNamesItAndEndsWithCode3) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(CheckRecord(nullptr), ::testing::ExitedWithCode(3),
              "Assertion failed: pRecord, file ctlassert_test.cpp, line [0-9]+\n(.|\n)*"
              "Abnormal program termination");
}

}  // namespace
