/*
 * Checks that an accepted beep reaches both the record and the installed sounder, and that the
 * refused frequencies 36 and 32768 reach neither.
 */
#include <gtest/gtest.h>

#include "beep_hook.h"
#include "os2.h"

using os2p::proc::Beep;

TEST(DosBeep, RecordsAndReachesTheSounderRefusesBadFrequencies) {
  os2p::proc::ClearRecordedBeeps();
  std::vector<Beep> heard;
  os2p::proc::SetBeepSounder([&](const Beep& beep) { heard.push_back(beep); });
  EXPECT_EQ(DosBeep(440, 100), NO_ERROR);
  EXPECT_EQ(DosBeep(36, 100), ERROR_INVALID_FREQUENCY);
  EXPECT_EQ(DosBeep(32768, 100), ERROR_INVALID_FREQUENCY);
  // The sounder refers to the local vector, so it must be removed before the test returns.
  os2p::proc::SetBeepSounder(nullptr);

  ASSERT_EQ(heard.size(), 1u);
  EXPECT_EQ(heard[0].frequency, 440u);
  EXPECT_EQ(heard[0].duration, 100u);
  auto recorded = os2p::proc::RecordedBeeps();
  ASSERT_EQ(recorded.size(), 1u);
  EXPECT_EQ(recorded[0].frequency, 440u);
}
