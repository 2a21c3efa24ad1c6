// The program's life as a user can steer it: results that arrive after
// their archive was closed or replaced, and the archive path as the title
// shows it.
#include <gtest/gtest.h>

#include <fstream>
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
using kestro_test::ProgramDir;

namespace {

// Lists with the PKZIP stand-in beside it once a release file stands beside
// the archive; until then it only marks itself running.
const std::string kHeldLister =
    kestro_test::HoldingArchiver("", "exec \"$(dirname \"$0\")/pkzip\" \"$@\"\n");

const std::vector<std::pair<std::string, std::string>> kSlowMembers = {{"slow-one.txt", "1"},
                                                                       {"slow-two.txt", "2"}};
const std::vector<std::pair<std::string, std::string>> kOtherMembers = {{"other.txt", "o"}};

struct LateCase {
  const char* name;
  bool openAnother;  // else Close
};

void PrintTo(const LateCase& c, std::ostream* os) { *os << c.name; }

class LateListing : public ::testing::TestWithParam<LateCase> {};

// A listing that ends after its archive was closed, or after another one
// was opened, changes neither the title nor the list.
TEST_P(LateListing, IsDroppedWhenItsArchiveIsNoLongerOpen) {
  const LateCase& c = GetParam();
  ProgramDir dir({}, {{"held", kHeldLister}});
  StartOptions start;
  start.installDir = dir.Path();
  start.files["P:\\Kestro.ini"] = ProfileText({{"Zipper", "P:\\held"}});
  start.files["C:\\ARC\\SLOW.ZIP"] = MakeZip(kSlowMembers);
  start.files["C:\\ARC\\OTHER.ZIP"] = MakeZip(kOtherMembers);
  start.args = {"C:\\ARC\\SLOW.ZIP"};
  RunResult r = RunProgram(start, [&](Session& s) {
    std::string slow = s.HostPath("C:\\ARC\\SLOW.ZIP");
    std::string other = s.HostPath("C:\\ARC\\OTHER.ZIP");
    s.Require(s.WaitUntil([&] { return std::ifstream(slow + ".running").good(); },
                          "the first listing running"));
    HWND client = s.MainClient();
    if (c.openAnother) {
      s.AnswerNextFileDialog("C:\\ARC\\OTHER.ZIP");
      s.Require(s.Command(IDM_OPEN));
    } else {
      s.Require(s.Command(IDM_CLOSE));
      s.Require(s.WaitForTitle("Cratewise"));
    }
    std::ofstream(slow + ".release") << "go\n";
    if (c.openAnother) {
      // The second listing runs once the first has ended and its result has
      // been posted; then that result is handled when none is waiting.
      s.Require(s.WaitUntil([&] { return std::ifstream(other + ".running").good(); },
                            "the second listing running"));
      s.Require(s.WaitUntil(
          [&] {
            QMSG q;
            return !WinPeekMsg(0, &q, client, UM_OPERATIONDONE, UM_OPERATIONDONE, PM_NOREMOVE);
          },
          "the first listing's result handled"));
    } else {
      s.Require(s.WaitForStatus("Ready"));
    }
    EXPECT_EQ(s.ListItems(), std::vector<std::string>{}) << "the closed archive's members";
    // Open names the new archive in the title when its own listing arrives.
    EXPECT_EQ(s.Title(), c.openAnother ? "Cratewise [c:\\arc\\slow.zip]" : "Cratewise");
    if (!c.openAnother) {
      EXPECT_FALSE(s.FileExists("C:\\fv.lst"));
      EXPECT_FALSE(s.FileExists("C:\\fv.cap")) << s.ReadFile("C:\\fv.cap");
      return;
    }
    std::ofstream(other + ".release") << "go\n";
    s.Require(s.WaitForList({"other.txt"}));
    EXPECT_EQ(s.Title(), "Cratewise [c:\\arc\\other.zip]");
  });
  EXPECT_TRUE(r.scriptOk) << r.failure;
}

INSTANTIATE_TEST_SUITE_P(Results, LateListing,
                         ::testing::Values(LateCase{"AfterClose", false},
                                           LateCase{"AfterOpeningAnother", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Blanks around a path on the command line are not part of the archive's
// name: the title shows it trimmed, as the type test leaves it.
TEST(Title, ShowsTheArchivePathTrimmed) {
  StartOptions start;
  start.files["P:\\Kestro.ini"] = ProfileText({});
  start.files["C:\\ARC\\PAD.ZIP"] = MakeZip(kOtherMembers);
  start.args = {" \t C:\\ARC\\PAD.ZIP  \t"};
  RunResult r = RunProgram(start, [](Session& s) {
    s.Require(s.WaitForList({"other.txt"}));
    s.Require(s.WaitForTitle("Cratewise [c:\\arc\\pad.zip]"));
  });
  EXPECT_TRUE(r.scriptOk) << r.failure;
}

struct CaseCase {
  const char* name;
  const char* path;
  bool fromFileDialog;  // else from the command line
  const char* member;
};

void PrintTo(const CaseCase& c, std::ostream* os) { *os << c.name; }

class CaseVariant : public ::testing::TestWithParam<CaseCase> {};

// Two archives whose names differ only in case: each opens as named, though
// the program lower-cases the path, whether it came from the command line or
// from the file dialog.
TEST_P(CaseVariant, OpensTheArchiveNamed) {
  const CaseCase& c = GetParam();
  StartOptions start;
  start.files["P:\\Kestro.ini"] = ProfileText({});
  // Four names of one archive in different cases, four archives on this host.
  start.files["C:\\ARC\\Report.ZIP"] = MakeZip({{"a.txt", "a"}});
  start.files["C:\\ARC\\report.zip"] = MakeZip({{"b.txt", "b"}});
  start.files["C:\\ARC\\report.ZIP"] = MakeZip({{"c.txt", "c"}});
  start.files["C:\\ARC\\Report.zip"] = MakeZip({{"d.txt", "d"}});
  if (!c.fromFileDialog) start.args = {c.path};
  RunResult r = RunProgram(start, [&](Session& s) {
    if (c.fromFileDialog) {
      s.Require(s.WaitForStatus("Ready"));
      s.AnswerNextFileDialog(c.path);
      s.Require(s.Command(IDM_OPEN));
    }
    s.Require(s.WaitForList({c.member}));
    s.Require(s.WaitForTitle("Cratewise [c:\\arc\\report.zip]"));
  });
  EXPECT_TRUE(r.scriptOk) << r.failure;
}

INSTANTIATE_TEST_SUITE_P(
    Names, CaseVariant,
    ::testing::Values(CaseCase{"CapitalsFromTheCommandLine", "C:\\ARC\\Report.ZIP", false, "a.txt"},
                      CaseCase{"LowerFromTheCommandLine", "C:\\ARC\\report.zip", false, "b.txt"},
                      CaseCase{"MixedFromTheCommandLine", "C:\\ARC\\report.ZIP", false, "c.txt"},
                      CaseCase{"MixedFromTheFileDialog", "C:\\ARC\\report.ZIP", true, "c.txt"},
                      CaseCase{"CapitalsFromTheFileDialog", "C:\\ARC\\Report.ZIP", true, "a.txt"},
                      CaseCase{"OtherMixFromTheFileDialog", "C:\\ARC\\Report.zip", true, "d.txt"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
