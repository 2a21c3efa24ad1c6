// LH as the program drives it: the command lines of both launch forms through
// the command processor, the capture file read by the program's own listing
// parser, and the self-extractor joined by the command processor's copy.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cstdio>

#include "lh.h"
#include "lhtest.h"

using namespace lhtest;

namespace {

std::string CmdProgram() { return std::string(OS2_BIN_DIR) + "/cmd"; }

class LhThroughTheProgram : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(c() / "ARC");
    WriteFile(c() / "SRC" / "Readme.TXT", "read me");
    WriteFile(c() / "SRC" / "my file.txt", "with blanks");
    WriteFile(c() / "SRC" / "tools" / "tool.bin", RandomBytes(30000, 4));
    // R: reaches the whole host, so the self-extractor in the build is a DOS path too.
    ::setenv("OS2_DRIVES", ("C=" + c().string() + ";R=/").c_str(), 1);
    ::setenv("OS2_CURDIR", "C:\\", 1);
  }
  void TearDown() override {
    ::unsetenv("OS2_DRIVES");
    ::unsetenv("OS2_CURDIR");
  }
  fs::path c() const { return t_ / "c"; }
  // What the program hands CMD.EXE: its parameter string as one argument.
  Result Cmd(const std::string& parameters) { return RunProgram({CmdProgram(), parameters}, c()); }
  std::vector<std::string> ParsedNames() {
    std::FILE* capture = std::fopen((c() / "fv.cap").c_str(), "r");
    std::FILE* list = std::fopen((c() / "fv.lst").c_str(), "w");
    EXPECT_TRUE(capture && list);
    if (!capture || !list) return {};
    Lh_ReadListing(capture, list);
    std::fclose(capture);
    std::fclose(list);
    std::vector<std::string> names;
    std::string text = ReadFile(c() / "fv.lst"), line;
    for (char ch : text) {
      if (ch != '\n') {
        line += ch;
        continue;
      }
      EXPECT_EQ(line.back(), '*');
      names.push_back(line.substr(0, line.size() - 1));
      line.clear();
    }
    return names;
  }
  TempDir t_;
};

}  // namespace

TEST_F(LhThroughTheProgram, CommandLinesOfBothFormsWork) {
  ASSERT_EQ(Cmd("/C \"LH.EXE A C:\\ARC\\TOOLS.lzh C:\\SRC\\*.txt \"C:\\SRC\\tools\" /s /i /o > c:\\fv.cap\"").code, 0)
      << ReadFile(c() / "fv.cap");
  ASSERT_EQ(Cmd("/C \"LH.EXE L C:\\ARC\\TOOLS.lzh  /sio > c:\\fv.cap\"").code, 0);
  EXPECT_EQ(ParsedNames(), (std::vector<std::string>{"Readme.TXT", "my file.txt", "tools/", "tools/tool.bin"}));

  ASSERT_EQ(Cmd("/C \"LH.EXE X C:\\ARC\\TOOLS.lzh C:\\OUT \"my file.txt\" tools\\tool.bin /s /i /o  > c:\\fv.cap\"").code, 0)
      << ReadFile(c() / "fv.cap");
  EXPECT_EQ(ReadFile(c() / "OUT" / "my file.txt"), "with blanks");
  EXPECT_EQ(ReadFile(c() / "OUT" / "tools" / "tool.bin"), RandomBytes(30000, 4));

  ASSERT_EQ(Cmd("/C \"LH.EXE D C:\\ARC\\TOOLS.lzh readme.txt > c:\\fv.cap\"").code, 0);
  // The DOS form: no redirection, the capture file as the last word.
  ASSERT_EQ(RunProgram({std::string(OS2_BIN_DIR) + "/lh", "L", (c() / "ARC" / "TOOLS.lzh").string(), "/sio",
                        (c() / "fv.cap").string()}).code, 0);
  EXPECT_EQ(ParsedNames(), (std::vector<std::string>{"my file.txt", "tools/", "tools/tool.bin"}));
}

TEST_F(LhThroughTheProgram, CopyJoinsTheSelfExtractorIntoAWorkingProgram) {
  ASSERT_EQ(Cmd("/C \"LH.EXE A C:\\ARC\\TOOLS.lzh C:\\SRC\\tools /s /i /o > c:\\fv.cap\"").code, 0);
  std::string se;
  ASSERT_EQ(Cmd("/C \"copy /b R:" + [] {
              std::string p = std::string(OS2_BIN_DIR) + "/SE.EXE";
              for (auto& ch : p)
                if (ch == '/') ch = '\\';
              return p;
            }() + " + C:\\ARC\\TOOLS.lzh C:\\ARC\\TOOLS.exe\"").code, 0);
  ASSERT_TRUE(fs::exists(c() / "ARC" / "TOOLS.exe"));
  EXPECT_TRUE(ReadFile(c() / "ARC" / "TOOLS.exe") == ReadFile(std::string(OS2_BIN_DIR) + "/SE.EXE") +
                                                         ReadFile(c() / "ARC" / "TOOLS.lzh"));
  // The join carries no execute bit; the host needs one to run it.
  fs::permissions(c() / "ARC" / "TOOLS.exe", fs::perms::owner_exec, fs::perm_options::add);
  fs::create_directories(t_ / "run");
  Result r = RunProgram({(c() / "ARC" / "TOOLS.exe").string()}, t_ / "run");
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(ReadFile(t_ / "run" / "tools" / "tool.bin"), RandomBytes(30000, 4));
}
