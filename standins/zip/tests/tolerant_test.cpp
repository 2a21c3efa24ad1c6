// Archives that other tools write with small faults: what InfoZIP's unzip
// lists and extracts, the PKZIP-compatible programs list and extract the
// same, byte for byte, and say in one line what was inconsistent; what is
// really damaged is still refused.
#include <cstdio>
#include <filesystem>
#include <gtest/gtest.h>
#include <zip.h>

#include "infozip.h"
#include "pkzip.h"
#include "standin_run.h"

namespace standin_test {
namespace {
namespace fs = std::filesystem;

// The list file that a listing reader makes of a captured listing.
std::vector<std::string> ListFile(ULONG (*reader)(std::FILE*, std::FILE*), const std::string& listing,
                                  const fs::path& dir) {
  // Both names are fixed, so every call with the same directory overwrites the last capture and
  // list. The caller has to take the returned lines before calling again, as it does for unzip's
  // listing and then for pkzip's.
  WriteFile(dir / "fv.cap", listing);
  std::FILE* capture = std::fopen((dir / "fv.cap").c_str(), "r");
  std::FILE* names = std::fopen((dir / "fv.lst").c_str(), "w");
  EXPECT_TRUE(capture && names);
  if (!capture || !names) return {};
  ULONG ok = reader(capture, names);
  // Closing comes before reading back, because names still in the stream's buffer would be absent
  // from fv.lst.
  std::fclose(capture);
  std::fclose(names);
  // A marker instead of an empty vector: a reader that reports failure can then be told from one
  // that succeeds and writes no names.
  if (!ok) return {"(no listing)"};
  return Lines(ReadFile(dir / "fv.lst"));
}

// Repetitive lines that deflate shrinks well. Text(200) is 4490 bytes: 10 lines of 21 bytes, 90 of
// 22 and 100 of 23.
std::string Text(size_t lines) {
  std::string text;
  for (size_t i = 0; i < lines; ++i) text += "line " + std::to_string(i) + " of the member\n";
  return text;
}

TEST(TolerantReading, EachKindListsAndExtractsAsUnzipDoes) {
  const std::string text = Text(200);
  // The count 6 is needed because the literal holds a NUL, at which a plain conversion would stop.
  // "ab" is a literal of its own because both letters are hex digits and would be read as part of
  // the \x00 escape.
  const std::string shortField = std::string("\x99\x99\x08\x00" "ab", 6);   // says 8 bytes, holds 2
  // A whole field: its length says 6 and six bytes follow the four of the header. Placed in one
  // header only, it makes the two differ without either being malformed.
  const std::string padding = std::string("\x35\xd9\x06\x00\0\0\0\0\0\0", 10);
  const std::string tail = std::string("\x55\x54\x05\x00\x01\x00\x00\x00\x00\x07", 10);  // UT field, then 1 byte
  struct Case {
    const char* what;
    RawArchive archive;
    // Checked both ways: a case with false must produce no note at all.
    bool noted = true;  // a note says what was inconsistent
  } cases[] = {
      {"extra field shorter than its length",
       {{{"a.txt", text, true, shortField, shortField}, {"b.txt", "bee\n"}}}},
      {"extra fields differ between local and central header",
       {{{"a.txt", text, true, padding, ""}, {"b.txt", "bee\n", false, "", padding}}},
       false},  // which the format allows
      {"a truncated last extra field", {{{"a.txt", text, true, tail, tail}}}},
      {"comment running past the end", {{{"a.txt", text, true}}, "a comment", 40}},
      {"central sizes disagree with the local header",
       {{{"a.txt", text, true, "", "", -1, static_cast<long>(text.size()) + 7, 3}, {"b.txt", "bee\n"}}}},
      {"central CRC disagrees with the local header",
       {{{"a.txt", text, true, "", "", 0x12345678}, {"b.txt", "bee\n"}}}},
      {"central method disagrees with the local header",
       {{{"a.txt", text, true, "", "", -1, -1, -1, 0}, {"b.txt", "bee\n"}}}},
      {"end record names a disk", {{{"a.txt", text, true}, {"b.txt", "bee\n"}}, "", 0, 1}},
      {"a NUL in a name", {{{std::string("nul\0hidden.txt", 14), "nul\n"}, {"b.txt", "bee\n"}}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteFile(dir / "t.zip", RawZip(c.archive));

    // Only the output of unzip is used here. Its exit code goes unchecked, since unzip also
    // returns nonzero for an archive it read with mere warnings.
    RunResult theirs = RunProgram("unzip", {"-v", "t.zip"}, dir.path());
    RunResult ours = RunProgram(Standin("pkzip"), {"-vb", "t.zip"}, dir.path());
    EXPECT_EQ(ours.exitCode, 0) << ours.output;
    // The two programs print different layouts, so each capture goes through its own reader and
    // the resulting name lists are compared.
    std::vector<std::string> expected = ListFile(InfoZip_ReadListing, theirs.output, dir.path());
    EXPECT_EQ(ListFile(Pkzip_ReadListing, ours.output, dir.path()), expected) << ours.output;
    // Equal lists could still lack the same member; the count ties them to what was put in, two
    // lines for a.txt and b.txt.
    EXPECT_EQ(expected.size(), c.archive.members.size()) << theirs.output;

    RunProgram("unzip", {"-qq", "-o", "t.zip", "-d", "ref"}, dir.path());
    RunResult extract = RunProgram(Standin("pkunzip"), {"-o", "-d", "t.zip", "out"}, dir.path());
    EXPECT_EQ(extract.exitCode, 0) << extract.output;
    EXPECT_EQ(TreeOf(dir / "out"), TreeOf(dir / "ref")) << extract.output;
    // Without this, two empty trees would pass as equal.
    EXPECT_FALSE(TreeOf(dir / "ref").empty());

    // Either program may give the note, so both outputs are searched together.
    std::string said = ours.output + extract.output;
    EXPECT_EQ(said.find("note: ") != std::string::npos, c.noted) << said;
  }
}

TEST(TolerantReading, ReallyDamagedArchivesAreRefused) {
  const std::string text = Text(50);
  // Central and local CRC are both wrong, and differ. In the test above one of the two was still
  // right, and there extraction had to succeed.
  RawArchive badCrc{{{"a.txt", text, true, "", "", 0x1111, -1, -1, -1, 0x2222}}};
  RawArchive cut{{{"a.txt", text, true}, {"b.txt", "bee\n"}}};
  cut.cutCentralDirectory = true;
  // The 40 bytes kept for the first case end inside the first member: 30 of local header, 5 of the
  // name a.txt and 5 of data.
  struct Case {
    const char* what;
    std::string bytes;
    bool lists;  // the directory is whole; only the data is bad
  } cases[] = {
      {"no end record", RawZip(cut).substr(0, 40), false},
      {"central directory cut short", RawZip(cut), false},
      {"data whose CRC neither header gives", RawZip(badCrc), true},
      {"not a ZIP at all", std::string(200, 'x'), false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchDir dir;
    WriteFile(dir / "t.zip", c.bytes);
    RunResult list = RunProgram(Standin("pkzip"), {"-vb", "t.zip"}, dir.path());
    EXPECT_EQ(list.exitCode == 0, c.lists) << list.output;
    if (!c.lists) {
      // A refusal is a single line, and the listing reader must not mistake that line for a
      // listing.
      EXPECT_EQ(Lines(list.output).size(), 1u) << list.output;
      EXPECT_EQ(ListFile(Pkzip_ReadListing, list.output, dir.path()),
                std::vector<std::string>{"(no listing)"});
    }
    // Extraction has to fail in every case, also for the archive whose directory still lists.
    RunResult extract = RunProgram(Standin("pkunzip"), {"-o", "t.zip", "out"}, dir.path());
    EXPECT_NE(extract.exitCode, 0);
    EXPECT_FALSE(extract.output.empty());
    EXPECT_TRUE(!fs::exists(dir / "out") || fs::is_empty(dir / "out")) << "nothing half-made is left";
  }
}

// Names without the UTF-8 flag are code page 437, as the format says, and
// read as libzip reads them; with the flag, or already UTF-8, they stay.
TEST(TolerantReading, NamesWithoutTheUtf8FlagAreCodePage437) {
  // 64 characters each, at most three bytes apiece in UTF-8, so no more than 192 bytes: below the
  // usual limit of 255 for a file name. The 128 together would exceed it.
  std::string low, high;  // two names, each short enough for a file name here
  for (int c = 0x80; c < 0xc0; ++c) low += static_cast<char>(c);
  for (int c = 0xc0; c <= 0xff; ++c) high += static_cast<char>(c);
  ScratchDir dir;
  WriteFile(dir / "t.zip", RawZip({{{low, "1"}, {high, "2"}, {"caf\xc3\xa9.txt", "3"}}}));
  int error = 0;
  zip_t* zip = zip_open((dir / "t.zip").c_str(), ZIP_RDONLY, &error);
  ASSERT_NE(zip, nullptr);
  std::vector<std::string> expected;
  // The returned pointer belongs to the archive, so the name is copied into a string before
  // zip_discard ends its life.
  for (zip_uint64_t i = 0; i < 3; ++i) expected.push_back(zip_get_name(zip, i, ZIP_FL_ENC_GUESS));
  zip_discard(zip);
  // If libzip gave the raw bytes back, the comparison below would prove nothing about conversion.
  ASSERT_NE(expected[0], low) << "libzip converts it";

  RunResult list = RunProgram(Standin("pkzip"), {"-vb", "t.zip"}, dir.path());
  ASSERT_EQ(list.exitCode, 0) << list.output;
  std::vector<std::string> names = ListFile(Pkzip_ReadListing, list.output, dir.path());
  ASSERT_EQ(names.size(), 3u);
  // In the list file a name is followed by "*".
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(names[i], expected[i] + "*");
  RunResult extract = RunProgram(Standin("pkunzip"), {"-o", "t.zip", "out"}, dir.path());
  EXPECT_EQ(extract.exitCode, 0) << extract.output;
  // The contents "1", "2" and "3" show which member landed under which name.
  for (size_t i = 0; i < 3; ++i) EXPECT_EQ(ReadFile(dir / "out" / expected[i]), std::to_string(i + 1));
}

}  // namespace
}  // namespace standin_test
