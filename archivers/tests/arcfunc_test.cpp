// The archive type test: trimming, lower-casing in place, the substring rule.
#include <gtest/gtest.h>

#include <cstdio>

#include "arcfunc.h"

namespace {

// The last dot starts the extension, even a dot in a directory name, so DATA.OLD\ARCHIVE is
// lower-cased from .OLD on. The kind is looked for within the extension: .zipped counts as ZIP,
// but .lzh.old is not LZH.
TEST(ArchiveType, KindFromTheExtensionWhichIsLowerCasedInPlace) {
  struct {
    const char* path;
    ArchiveKind kind;
    const char* after;
  } cases[] = {
      {"C:\\ARC\\BACKUP.ZIP", ARCHIVE_ZIP, "C:\\ARC\\BACKUP.zip"},
      {"  c:\\a\\b.lzh  ", ARCHIVE_LZH, "c:\\a\\b.lzh"},
      {"\tC:\\X.LzH\t", ARCHIVE_LZH, "C:\\X.lzh"},
      {"c:\\a\\b.zipped", ARCHIVE_ZIP, "c:\\a\\b.zipped"},
      {"c:\\a\\b.lzh.old", ARCHIVE_NONE, "c:\\a\\b.lzh.old"},
      {"c:\\a\\b.arj", ARCHIVE_NONE, "c:\\a\\b.arj"},
      {"C:\\DATA.OLD\\ARCHIVE", ARCHIVE_NONE, "C:\\DATA.old\\archive"},
      {"C:\\NOEXT", ARCHIVE_NONE, "C:\\NOEXT"},
      {"   ", ARCHIVE_NONE, ""},
  };
  for (auto& c : cases) {
    CHAR sz[CCHMAXPATH];
    // ArchiveType trims and lower-cases in place, so it needs a writable copy.
    std::snprintf(sz, sizeof sz, "%s", c.path);
    EXPECT_EQ(ArchiveType(sz), c.kind) << c.path;
    EXPECT_STREQ(sz, c.after) << c.path;
  }
}

}  // namespace
