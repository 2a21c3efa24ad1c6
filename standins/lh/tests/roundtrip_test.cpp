// Archives written by LH must come back byte for byte through other tools:
// Debian's lha (lhasa) and bsdtar (libarchive).
#include <gtest/gtest.h>
#include <fcntl.h>
#include <unistd.h>

#include "lhtest.h"
#include "lzhwriter.h"

using namespace lhtest;

namespace {

struct Input {
  std::string name;
  std::string bytes;
};

// Text with a vocabulary, so that matches of every length and distance occur.
std::string WordySample(size_t size) {
  static const char* words[] = {"archive", "member", "window", "the", "of", "Huffman", "block", "lh5",
                                "\n", "  ", "0123456789", "distance", "length", "a", "ZZZZZZZZZZZZZZZZZZZZ"};
  std::string s;
  uint32_t x = 12345;
  while (s.size() < size) {
    x = x * 1103515245u + 12345u;
    s += words[(x >> 16) % (sizeof words / sizeof *words)];
    s += ' ';
  }
  s.resize(size);
  return s;
}

// A random chunk repeated: every match sits exactly `period` bytes back, at
// and around the edge of the 8 KiB window.
std::string Periodic(size_t period, size_t size) {
  std::string chunk = RandomBytes(period, static_cast<uint32_t>(period));
  std::string s;
  while (s.size() < size) s += chunk;
  s.resize(size);
  return s;
}

std::vector<Input> Inputs() {
  std::string allBytes;
  for (int run = 1; run < 40; ++run)
    for (int b = 0; b < 256; ++b) allBytes.append(static_cast<size_t>(run % 7 + 1), static_cast<char>(b));
  return {
      {"empty", ""},
      {"one-byte", "a"},
      {"two-bytes", "ab"},
      {"incompressible", RandomBytes((1 << 20) + 123, 7)},
      {"zeros", std::string(1 << 20, '\0')},
      {"text", WordySample((1 << 20) - 17)},
      {"period-8190", Periodic(8190, 100000)},
      {"period-8191", Periodic(8191, 100000)},
      {"period-8192", Periodic(8192, 100000)},
      {"period-8193", Periodic(8193, 100000)},
      {"all-bytes", allBytes},
      // 210 characters make a header of 256 bytes, whose size would start
      // with a zero byte, the end mark, unless padded.
      {std::string(210, 'n'), "padded header"},
  };
}

void ExpectSameFiles(const fs::path& dir, const std::vector<Input>& inputs, const std::string& tool) {
  for (const Input& in : inputs) {
    ASSERT_TRUE(fs::exists(dir / in.name)) << tool << " did not extract " << in.name;
    std::string got = ReadFile(dir / in.name);
    EXPECT_EQ(got.size(), in.bytes.size()) << tool << ": " << in.name;
    EXPECT_TRUE(got == in.bytes) << tool << ": " << in.name << " differs";
  }
}

}  // namespace

TEST(LhRoundTrip, OtherToolsExtractEveryKindOfInputByteForByte) {
  TempDir t;
  std::vector<Input> inputs = Inputs();
  std::vector<std::string> add = {LhProgram(), "A", (t / "all.lzh").string()};
  for (const Input& in : inputs) {
    WriteFile(t / "src" / in.name, in.bytes);
    add.push_back((t / "src" / in.name).string());
  }
  add.insert(add.end(), {"/i", "/o"});
  Result r = RunProgram(add, t.path());
  ASSERT_EQ(r.code, 0) << r.output;

  Result test = RunProgram({"lha", "t", (t / "all.lzh").string()}, t.path());
  EXPECT_EQ(test.code, 0) << test.output;

  fs::create_directories(t / "by-lha");
  Result lha = RunProgram({"lha", "xq", (t / "all.lzh").string()}, t / "by-lha");
  ASSERT_EQ(lha.code, 0) << lha.output;
  ExpectSameFiles(t / "by-lha", inputs, "lha");

  fs::create_directories(t / "by-bsdtar");
  Result tar = RunProgram({"bsdtar", "-xf", (t / "all.lzh").string()}, t / "by-bsdtar");
  ASSERT_EQ(tar.code, 0) << tar.output;
  ExpectSameFiles(t / "by-bsdtar", inputs, "bsdtar");

  // The encoder must really compress, not just store.
  EXPECT_LT(fs::file_size(t / "all.lzh"), (1u << 20) + 123 + (1u << 20) / 2);
}

// Tiny blocks put a block boundary after every few codes and give trees of
// one or two symbols, the corners of the block header.
TEST(LhRoundTrip, ArchivesWithTinyBlocksDecode) {
  TempDir t;
  std::string data = WordySample(20000) + std::string(3000, 'q') + RandomBytes(3000, 3);
  for (unsigned codes : {1u, 2u, 3u, 255u, 65535u}) {
    SCOPED_TRACE(codes);
    fs::path archive = t / ("blocks" + std::to_string(codes) + ".lzh");
    int fd = ::open(archive.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0);
    lh::ArchiveWriter writer;
    writer.Attach(fd);
    lh::Lh5Tuning tuning;
    tuning.blockCodes = codes;
    writer.SetTuning(tuning);
    lh::NewMember m;
    m.name = "data";
    ASSERT_TRUE(writer.AddFile(m, reinterpret_cast<const uint8_t*>(data.data()), data.size()));
    ASSERT_TRUE(writer.Finish());
    ::close(fd);

    EXPECT_EQ(RunProgram({"lha", "t", archive.string()}).code, 0);
    Result out = RunProgram({"bsdtar", "-xOf", archive.string()});
    ASSERT_EQ(out.code, 0);
    EXPECT_TRUE(out.output == data);
  }
}

TEST(LhRoundTrip, AwkwardNamesSurviveOtherTools) {
  TempDir t;
  const std::vector<std::pair<std::string, std::string>> files = {
      {"tree/my file.txt", "blanks"},
      {"tree/-leading-dash", "dash"},
      {"tree/grüße/ünïcödé.txt", "non-ascii"},
      {"tree/deep/er/still/x", "deep"},
      {"tree/empty-dir/", ""},
  };
  for (const auto& [name, bytes] : files) {
    if (name.back() == '/') fs::create_directories(t / "src" / name);
    else WriteFile(t / "src" / name, bytes);
  }
  Result r = RunProgram({LhProgram(), "A", "names.lzh", "tree", "/s", "/i", "/o"}, t / "src");
  ASSERT_EQ(r.code, 0) << r.output;
  auto expected = TreeOf(t / "src" / "tree");

  fs::create_directories(t / "lha");
  ASSERT_EQ(RunProgram({"lha", "xq", (t / "src" / "names.lzh").string()}, t / "lha").code, 0);
  EXPECT_EQ(TreeOf(t / "lha" / "tree"), expected);
  fs::create_directories(t / "bsdtar");
  ASSERT_EQ(RunProgram({"bsdtar", "-xf", (t / "src" / "names.lzh").string()}, t / "bsdtar").code, 0);
  EXPECT_EQ(TreeOf(t / "bsdtar" / "tree"), expected);
}
