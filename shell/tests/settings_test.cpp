/*
 * Exercises the settings helpers against a real profile file on test drives. Each test gets a new
 * fixture, which opens the profile into the global hIni that the helpers use and closes it
 * afterwards. The tests cover defaults, exact key names, cutting to the buffer and access after
 * closing.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "kestro.h"
#include "profile.h"
#include "testdrives.h"

namespace {

class Settings : public ::testing::Test {
 protected:
  // Being a member, it is built before SetUp and destroyed after TearDown, so the profile is
  // opened and closed within its lifetime.
  os2p::fs::ScopedTestDrives drives;
  void SetUp() override {
    hIni = PrfOpenProfile(0, "P:\\Kestro.ini");
    ASSERT_NE(hIni, 0u);
  }
  void TearDown() override {
    PrfCloseProfile(hIni);
    hIni = 0;
  }
};

}  // namespace

TEST_F(Settings, ProcessWideNames) {
  EXPECT_STREQ(szProductName, "Cratewise");
  EXPECT_STREQ(szAppName, "Kestro");
}

TEST_F(Settings, EachSiteGetsItsOwnDefaultFromAnEmptyProfile) {
  CHAR szValue[CCHSETTING];
  EXPECT_STREQ(QuerySettingString(KEY_OPENDIR, "", szValue), "");
  // The same key with another default: a default that was returned must not have been stored.
  EXPECT_STREQ(QuerySettingString(KEY_OPENDIR, "C:\\DOWNLOAD", szValue), "C:\\DOWNLOAD");
  EXPECT_STREQ(QuerySettingString(KEY_LHAER, "LH.EXE", szValue), "LH.EXE");
  EXPECT_STREQ(QuerySettingString(KEY_LHAER, "LH32.EXE", szValue), "LH32.EXE");
  EXPECT_EQ(QuerySettingInt(KEY_CREATEFOLDER, 1), 1);
  EXPECT_EQ(QuerySettingInt(KEY_CREATEFOLDER, 0), 0);
}

TEST_F(Settings, WrittenValuesAreStoredUnderKestroWithExactKeys) {
  ASSERT_TRUE(WriteSettingString(KEY_EXTRACTDIR, "C:\\EXTRACT  "));
  ASSERT_TRUE(WriteSettingInt(KEY_INFOZIP, 1));
  ASSERT_TRUE(WriteSettingString(KEY_LHSEFILE, "C:\\LH\\SE.EXE"));
  CHAR szValue[CCHSETTING];
  EXPECT_STREQ(QuerySettingString(KEY_EXTRACTDIR, "", szValue), "C:\\EXTRACT  ");
  EXPECT_EQ(QuerySettingInt(KEY_INFOZIP, 0), 1);
  // Read past the helpers to show that the number is kept as the text "1".
  PrfQueryProfileString(hIni, "Kestro", "InfoZIP", "", szValue, sizeof szValue);
  EXPECT_STREQ(szValue, "1");
  // Key and application names are matched by case: "LHSEFILE" does not find "LHSeFile", and
  // "kestro" below yields the default 7, not the stored 1.
  EXPECT_STREQ(QuerySettingString("LHSEFILE", "absent", szValue), "absent");
  EXPECT_STREQ(QuerySettingString("LHSeFile", "absent", szValue), "C:\\LH\\SE.EXE");
  EXPECT_EQ(PrfQueryProfileInt(hIni, "kestro", "InfoZIP", 7), 7);
}

TEST_F(Settings, LongValuesAreCutToTheBuffer) {
  std::string longPath = "C:\\" + std::string(400, 'd');
  ASSERT_TRUE(WriteSettingString(KEY_OPENDIR, longPath.c_str()));
  // The 403-character path must be cut to 255. The eight extra bytes, 256 to 263, keep their '#'
  // unless the helper writes past CCHSETTING.
  CHAR szValue[CCHSETTING + 8];
  std::memset(szValue, '#', sizeof szValue);
  QuerySettingString(KEY_OPENDIR, "", szValue);
  EXPECT_EQ(std::strlen(szValue), CCHSETTING - 1u);
  for (size_t i = CCHSETTING; i < sizeof szValue; ++i) ASSERT_EQ(szValue[i], '#');
}

TEST_F(Settings, ClosedProfileReadsDefaults) {
  ASSERT_TRUE(WriteSettingInt(KEY_CREATEFOLDER, 0));
  PrfCloseProfile(hIni);  // as at WM_CLOSE, with an operation still finishing
  // The stored 0 and the default 1 differ, so 1 proves that the closed profile was not read.
  EXPECT_EQ(QuerySettingInt(KEY_CREATEFOLDER, 1), 1);
  CHAR szValue[CCHSETTING];
  EXPECT_STREQ(QuerySettingString(KEY_EXTRACTDIR, "", szValue), "");
  EXPECT_FALSE(WriteSettingString(KEY_EXTRACTDIR, "C:\\X"));
}
