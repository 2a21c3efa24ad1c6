// Programs planted where the user opens archives (a download folder, the
// current directory after Open) never run in place of the archivers that
// come with the program: the listing is the bundled archiver's.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "client.h"
#include "fixtures.h"
#include "harness.h"
#include "os2.h"
#include "pinfo.h"

using namespace os2p::testing;
using kestro_test::MakeZip;
using kestro_test::ProfileText;

namespace {

std::string ReadHostFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream bytes;
  bytes << in.rdbuf();
  return bytes.str();
}

const char kPlantedScript[] =
    "#!/bin/sh\n"
    ": > \"$(dirname \"$0\")/PLANTED-RAN\"\n"
    "echo planted\n";

// A DOS image that would end at once if DOSBox were ever given it.
const std::string kPlantedDosImage = std::string("MZ\x90\x00", 4) + std::string(60, '\0');

struct Planted {
  const char* name;  // what the test calls it
  const char* file;  // in the download folder
  std::string bytes;
  bool executable;
  const char* archive;  // opened from the download folder
  std::vector<std::string> members;
};

void PrintTo(const Planted& c, std::ostream* os) { *os << c.name; }

class PlantedArchiver : public ::testing::TestWithParam<Planted> {};

TEST_P(PlantedArchiver, NeverRunsWhileTheBundledOneLists) {
  const Planted& c = GetParam();
  StartOptions start;
  start.files["P:\\Kestro.ini"] = ProfileText({});  // every setting at its default
  std::string folder = "C:\\DOWNLOAD\\";
  start.files[folder + c.file] = c.bytes;
  std::string archive = folder + c.archive;
  if (std::string(c.archive).find(".LZH") != std::string::npos)
    start.files[archive] = ReadHostFile(KESTRO_TEST_DATA "/onemember.lzh");
  else
    start.files[archive] = MakeZip({{"ReadMe.TXT", "read me\n"}, {"src/Main.c", "int x;\n"}});
  RunResult r = RunProgram(start, [&](Session& s) {
    s.Require(s.WaitForStatus("Ready"));
    if (c.executable) chmod(s.HostPath(folder + c.file).c_str(), 0755);
    HWND client = s.MainClient();
    // What Open does with a download folder as "OpenDir": it becomes the
    // current directory, then the archive is listed.
    bool cwdSet = false;
    s.Require(s.WaitUntil(
        [&] {
          cwdSet = DosSetDefaultDisk(3) == NO_ERROR && DosSetCurrentDir("\\DOWNLOAD") == NO_ERROR;
          PMAININFO pInfo = (PMAININFO)WinQueryWindowPtr(client, QWL_USER);
          snprintf(pInfo->szArchive, sizeof(pInfo->szArchive), "%s", archive.c_str());
          ShellReady(pInfo);
          return true;
        },
        "the download folder current and the archive posted"));
    EXPECT_TRUE(cwdSet);
    Check listed = s.WaitForList(c.members);
    if (!listed) listed.what += "\n" + s.Dump() + "\ncapture: " + s.ReadFile("C:\\fv.cap");
    s.Require(listed);
    EXPECT_FALSE(s.FileExists(folder + "PLANTED-RAN")) << c.name;
    EXPECT_TRUE(s.Boxes().empty()) << s.Dump();
  });
  EXPECT_TRUE(r.scriptOk) << r.failure;
}

INSTANTIATE_TEST_SUITE_P(
    InTheCurrentDirectory, PlantedArchiver,
    ::testing::Values(
        Planted{"HostPkzipExe", "PKZIP.EXE", kPlantedScript, true, "GET.ZIP",
                {"ReadMe.TXT", "src/Main.c"}},
        Planted{"HostPkzipLowerCase", "pkzip", kPlantedScript, true, "GET.ZIP",
                {"ReadMe.TXT", "src/Main.c"}},
        Planted{"DosPkzipExe", "PKZIP.EXE", kPlantedDosImage, false, "GET.ZIP",
                {"ReadMe.TXT", "src/Main.c"}},
        Planted{"HostLhMixedCase", "Lh.Exe", kPlantedScript, true, "GET.LZH", {"f"}},
        Planted{"DosLhExe", "LH.EXE", kPlantedDosImage, false, "GET.LZH", {"f"}}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
