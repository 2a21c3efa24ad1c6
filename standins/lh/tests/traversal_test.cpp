// Members that try to land outside the target: absolute names and ".." come
// in inside the target with those parts left out, one line saying so, as
// InfoZIP and lhasa extract them; paths through links and links that lead
// out are refused with a message. Nothing outside is touched, and the honest
// members still come out.
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "lhtest.h"
#include "lzhwriter.h"

using namespace lhtest;

namespace {

struct Crafted {
  std::string name;
  std::string data;      // for files
  std::string link;      // for links: the target
};

void WriteCrafted(const fs::path& archive, const std::vector<Crafted>& members) {
  int fd = ::open(archive.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  ASSERT_GE(fd, 0);
  lh::ArchiveWriter writer;
  writer.Attach(fd);
  for (const Crafted& c : members) {
    lh::NewMember m;
    if (c.link.empty()) {
      m.name = c.name;
      ASSERT_TRUE(writer.AddFile(m, reinterpret_cast<const uint8_t*>(c.data.data()), c.data.size()));
    } else {
      // A link is a directory-method member named "name|target".
      m.name = c.name + "|" + c.link;
      m.mode = 0120777;
      ASSERT_TRUE(writer.AddDirectory(m));
    }
  }
  ASSERT_TRUE(writer.Finish());
  ::close(fd);
}

class LhTraversal : public ::testing::Test {
 protected:
  void SetUp() override {
    fs::create_directories(t_ / "outside");
    fs::create_directories(t_ / "deep" / "target");
    // Planted before the extraction: a link in the target that leads out.
    fs::create_directory_symlink(t_ / "outside", target() / "planted");
    WriteCrafted(t_ / "evil.lzh", {
                                      {"../escape1.txt", "x", ""},
                                      {"a/../../escape2.txt", "x", ""},
                                      {"..\\escape3.txt", "x", ""},
                                      {"C:\\escape4.txt", "x", ""},
                                      {(t_ / "outside" / "absolute.txt").string(), "x", ""},
                                      {"planted/through.txt", "x", ""},
                                      {"up", "", "../../outside"},
                                      {"abs", "", (t_ / "outside").string()},
                                      {"inside", "", "ok.txt"},
                                      {"ok.txt", "fine", ""},
                                  });
  }
  fs::path target() const { return t_ / "deep" / "target"; }
  void ExpectEverythingInside(const Result& r, bool withDirectories) {
    EXPECT_NE(r.code, 0) << r.output;
    EXPECT_TRUE(fs::is_empty(t_ / "outside")) << r.output;
    for (auto& e : fs::recursive_directory_iterator(t_.path())) {
      if (e.path().string().rfind(target().string(), 0) == 0) continue;
      EXPECT_EQ(e.path().filename().string().find("escape"), std::string::npos) << e.path();
    }
    for (const char* landed : {"escape1.txt", "escape2.txt", "escape3.txt", "escape4.txt"})
      EXPECT_EQ(ReadFile(target() / landed), "x") << landed << "\n" << r.output;
    const fs::path absolute = withDirectories ? target() / (t_ / "outside").relative_path() / "absolute.txt"
                                              : target() / "absolute.txt";
    EXPECT_EQ(ReadFile(absolute), "x") << r.output;
    EXPECT_EQ(ReadFile(target() / "ok.txt"), "fine");
    EXPECT_EQ(fs::read_symlink(target() / "inside"), "ok.txt");
    EXPECT_FALSE(fs::exists(target() / "up"));
    EXPECT_FALSE(fs::is_symlink(target() / "abs"));
    EXPECT_FALSE(fs::exists(t_ / "outside" / "through.txt"));
    for (const char* cleaned : {"escape1.txt", "escape2.txt", "escape3.txt", "escape4.txt", "absolute.txt"})
      EXPECT_TRUE(HasLine(r.output, "Warning: ", cleaned)) << "no note for " << cleaned << ":\n" << r.output;
    // Flattened, the member through the planted link lands in the target itself.
    if (withDirectories) EXPECT_TRUE(HasLine(r.output, "Error: ", "through.txt")) << r.output;
    else EXPECT_EQ(ReadFile(target() / "through.txt"), "x");
    for (const char* refused : {"up", "abs"})
      EXPECT_TRUE(HasLine(r.output, "Error: ", refused)) << "no message for " << refused << ":\n" << r.output;
  }
  static bool HasLine(const std::string& output, const std::string& start, const std::string& name) {
    std::istringstream in(output);
    for (std::string line; std::getline(in, line);)
      if (line.rfind(start, 0) == 0 && line.find(name) != std::string::npos) return true;
    return false;
  }
  TempDir t_;
};

}  // namespace

TEST_F(LhTraversal, ExtractKeepsEveryMemberInside) {
  ExpectEverythingInside(
      RunProgram({LhProgram(), "X", (t_ / "evil.lzh").string(), target().string(), "/s", "/i", "/o"}), true);
}

TEST_F(LhTraversal, FlatExtractKeepsEveryMemberInside) {
  ExpectEverythingInside(RunProgram({LhProgram(), "X", (t_ / "evil.lzh").string(), target().string(), "/i", "/o"}),
                         false);
}

TEST_F(LhTraversal, SelfExtractorKeepsEveryMemberInside) {
  std::string joined = ReadFile(SeProgram()) + ReadFile(t_ / "evil.lzh");
  WriteFile(t_ / "evil.exe", joined);
  fs::permissions(t_ / "evil.exe", fs::perms::owner_all);
  ExpectEverythingInside(RunProgram({(t_ / "evil.exe").string()}, target()), true);
}

// A real archive's links point at "../file1": fine with its directories,
// out of the target when flattened.
TEST(LhTraversalCorpus, FlattenedLinksThatWouldLeadOutAreRefused) {
  TempDir t;
  fs::create_directories(t / "target");
  Result r = RunProgram({LhProgram(), "X", (fs::path(OS2_TESTDATA_DIR) / "lzh" / "lha_header2.lzh").string(),
                  (t / "target").string(), "/i", "/o"});
  EXPECT_NE(r.code, 0);
  EXPECT_FALSE(fs::exists(fs::symlink_status(t / "target" / "symlink1")));
  EXPECT_EQ(fs::file_size(t / "target" / "file1"), 60u);
}

// A name holding line ends must not add lines to the listing, where the
// program would take them for members.
TEST(LhForgedListing, NamesWithLineEndsStayOnTheirLine) {
  TempDir t;
  const std::string forged = "         1         1  100.0%  -lh5-   2000-01-01  00:00  fake.txt";
  WriteCrafted(t / "forged.lzh", {{"real.txt\n" + forged, "x", ""}, {"second.txt\r\n" + forged, "y", ""}});
  Result r = RunProgram({LhProgram(), "L", (t / "forged.lzh").string(), "/sio"});
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(r.output.find("\n" + forged), std::string::npos) << r.output;
  EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 8) << r.output;
}

// Links whose targets balance their ".." on paper but lead out on disk,
// through links made before them, links made after them, links they
// overwrite or links already in the target. Every way of extracting must
// refuse them and leave every link it made pointing inside.
class LhLinkChains : public ::testing::TestWithParam<const char*> {
 protected:
  struct Case {
    const char* what;
    std::vector<Crafted> members;
    std::vector<std::string> refused;
  };
  static std::vector<Case> Cases() {
    return {
        {"through a link to its own directory", {{"x", "", "."}, {"esc", "", "x/x/../../outside"}}, {"esc"}},
        {"through a name made a link later", {{"late", "", "c/../../outside"}, {"c", "", "."}}, {"late"}},
        {"through a link overwritten later",
         {{"sub/keep.txt", "k", ""}, {"c", "", "sub"}, {"over", "", "c/../../outside"}, {"c", "", "."}},
         {"over"}},
        {"through a link already in the target", {{"via", "", "planted/secret"}}, {"via"}},
    };
  }
  void Run(const Case& c) {
    TempDir t;
    const fs::path target = t / "deep" / "target";
    fs::create_directories(target);
    fs::create_directories(t / "outside");
    WriteFile(t / "outside" / "secret", "outside");
    fs::create_directory_symlink("../../outside", target / "planted");
    WriteCrafted(t / "links.lzh", c.members);
    const std::string how = GetParam();
    Result r;
    if (how == std::string("se")) {
      WriteFile(t / "links.exe", ReadFile(SeProgram()) + ReadFile(t / "links.lzh"));
      fs::permissions(t / "links.exe", fs::perms::owner_all);
      r = RunProgram({(t / "links.exe").string()}, target);
    } else {
      std::vector<std::string> args = {LhProgram(), "X", (t / "links.lzh").string(), target.string(), "/i", "/o"};
      if (how == std::string("lh /s")) args.push_back("/s");
      r = RunProgram(args, t.path());
    }
    EXPECT_NE(r.code, 0) << r.output;
    for (const std::string& name : c.refused)
      EXPECT_NE(r.output.find("Error: " + name + ":"), std::string::npos) << name << " not reported:\n" << r.output;
    const fs::path inside = fs::canonical(target);
    for (auto it = fs::recursive_directory_iterator(target); it != fs::recursive_directory_iterator(); ++it) {
      if (!it->is_symlink() || it->path().filename() == "planted") continue;
      std::error_code ec;
      fs::path resolved = fs::weakly_canonical(it->path(), ec);
      EXPECT_EQ(resolved.string().rfind(inside.string(), 0), 0u)
          << it->path() << " -> " << fs::read_symlink(it->path()) << " leads to " << resolved << "\n" << r.output;
    }
    EXPECT_EQ(TreeOf(t / "outside"), (std::vector<std::pair<std::string, std::string>>{{"secret", "outside"}}));
  }
};

TEST_P(LhLinkChains, LinksThatLeadOutOnDiskAreRefused) {
  for (const Case& c : Cases()) {
    SCOPED_TRACE(c.what);
    Run(c);
  }
}

INSTANTIATE_TEST_SUITE_P(EveryExtractor, LhLinkChains, ::testing::Values("lh", "lh /s", "se"),
                         [](const auto& info) {
                           std::string n = info.param;
                           return n == "lh" ? std::string("Flat") : n == "se" ? std::string("SelfExtractor")
                                                                                 : std::string("WithDirectories");
                         });

// Links that stay inside are still made, in a directory or beside their target.
TEST(LhLinks, LinksInsideTheTargetAreMade) {
  TempDir t;
  WriteCrafted(t / "ok.lzh", {{"sub/file.txt", "f", ""}, {"sub/up", "", "../top.txt"}, {"top.txt", "t", ""},
                              {"here", "", "."}, {"deeper", "", "here/sub/file.txt"}});
  Result r = RunProgram({LhProgram(), "X", (t / "ok.lzh").string(), (t / "out").string(), "/s", "/i", "/o"});
  ASSERT_EQ(r.code, 0) << r.output;
  EXPECT_EQ(ReadFile(t / "out" / "sub" / "up"), "t");
  EXPECT_EQ(ReadFile(t / "out" / "deeper"), "f");
}
