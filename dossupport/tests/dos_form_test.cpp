// A DOS archiver end to end: "Zipper" names DOSARC.COM, a DOS program, so
// the listing takes the DOS form: Vornix runs it in a DOS session (DOSBox)
// with its output in the capture file, and the listing reader turns that
// into the list file. DOSARC records the command tail it was given.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "arcfunc.h"
#include "capture.h"
#include "kestro.h"
#include "launch.h"
#include "msgbox_hook.h"
#include "os2.h"
#include "session_hook.h"
#include "testdrives.h"
#include "thread2.h"
#include "vdm.h"

namespace {

namespace stdfs = std::filesystem;

std::string ReadAll(const stdfs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines.push_back(line);
  }
  return lines;
}

class DosForm : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string why;
    if (!os2p::dos::VdmAvailable(why)) GTEST_SKIP() << why;
    stdfs::create_directories(C("TOOLS"));
    stdfs::copy_file(stdfs::path(DOS_TEST_PROGRAMS) / "DOSARC.COM", C("TOOLS/DOSARC.COM"));
    hIni = PrfOpenProfile(0, "C:\\Kestro.ini");
    ASSERT_NE(hIni, 0u);
    PrfWriteProfileString(hIni, "Kestro", "Zipper", "C:\\TOOLS\\DOSARC.COM");
    // Vornix.exe is installed beside the program, on the program drive.
    std::snprintf(szDosSupport, CCHMAXPATH, "%s", "P:\\Vornix.exe");
    os2p::win::ClearRecordedMessageBoxes();
    os2p::proc::ClearRecordedSessions();
  }
  void TearDown() override {
    if (hIni) PrfCloseProfile(hIni);
    hIni = 0;
  }

  stdfs::path C(const std::string& relative) const {
    return stdfs::path(drives.HostDir('C')) / relative;
  }

  os2p::fs::ScopedTestDrives drives;
};

TEST_F(DosForm, ListingRunsTheDosArchiverThroughVornixAndReadsItsCapture) {
  CHAR szArchive[CCHMAXPATH] = "C:\\ARC\\BACKUP.ZIP";
  ASSERT_EQ(ListArchive(szArchive), 0u);
  EXPECT_TRUE(os2p::win::RecordedMessageBoxes().empty());

  // One windowed DOS session: Vornix with archiver, switches, archive and
  // capture file, no redirection sign and no quotes.
  const auto sessions = os2p::proc::RecordedSessions();
  ASSERT_EQ(sessions.size(), 1u);
  EXPECT_EQ(sessions[0].program, "P:\\Vornix.exe");
  EXPECT_EQ(sessions[0].inputs, "C:\\TOOLS\\DOSARC.COM -vb C:\\ARC\\BACKUP.zip c:\\fv.cap");
  EXPECT_EQ(sessions[0].sessionType, SSF_TYPE_WINDOWEDVDM);
  EXPECT_TRUE(sessions[0].dos);

  // The archiver got the parameter string "%s -vb %s %s" without its first
  // word (the archiver) and its last (the capture file, Vornix's).
  EXPECT_EQ(ReadAll(C("DOSARC.TXT")), "-vb C:\\ARC\\BACKUP.zip ");
  EXPECT_NE(ReadAll(C("FV.CAP")).find("------  ------"), std::string::npos);

  ASSERT_NE(BuildFileList(szArchive), 0u);
  EXPECT_EQ(Lines(ReadAll(C("fv.lst"))), (std::vector<std::string>{"README.TXT*", "SRC/MAIN.C*"}));
}

// Cancel during a DOS-form listing ends the DOS session at once, DOSBox
// and all, long before its time limit.
TEST_F(DosForm, CancelledListingEndsTheDosSession) {
  stdfs::copy_file(stdfs::path(DOS_TEST_PROGRAMS) / "HANG.COM", C("TOOLS/HANG.COM"));
  PrfWriteProfileString(hIni, "Kestro", "Zipper", "C:\\TOOLS\\HANG.COM");
  BeginOperation();
  ULONG rc = 0;
  std::atomic<bool> fEnded{false};
  std::thread lister([&] {
    CHAR szArchive[CCHMAXPATH] = "C:\\ARC\\BACKUP.ZIP";
    rc = ListArchive(szArchive);
    fEnded = true;
  });
  // The session runs: Vornix has been started in it.
  for (int i = 0; i < 1000 && os2p::proc::RecordedSessions().empty(); ++i) DosSleep(10);
  ASSERT_EQ(os2p::proc::RecordedSessions().size(), 1u);
  EXPECT_FALSE(fEnded);
  EXPECT_TRUE(CancelOperation());
  // Ended by the stop: well before the test's time limit of 60 s would.
  for (int i = 0; i < 1000 && !fEnded; ++i) DosSleep(10);
  EXPECT_TRUE(fEnded) << "the DOS session still runs 10 s after Cancel";
  lister.join();
  EndOperation();
  EXPECT_NE(rc, 0u);
  EXPECT_TRUE(OperationCancelled());
}

// An operation whose names a DOS archiver cannot take: refused before
// anything runs, with a box that names the name.
struct RefusedCase {
  const char* what;
  const char* name;  // the name the box must show
  std::function<ULONG()> run;
};

PSZ LiteralList(PSZ pszArchive, std::initializer_list<const char*> names, LiteralUse use) {
  PSZ pszFiles = nullptr;
  for (const char* name : names) EXPECT_TRUE(AddLiteralName(pszArchive, &pszFiles, name, use));
  return pszFiles;
}

template <size_t N>
void ExpectEachRefusedBeforeTheDosArchiverRuns(const stdfs::path& record,
                                               const RefusedCase (&cases)[N]) {
  for (const RefusedCase& c : cases) {
    os2p::win::ClearRecordedMessageBoxes();
    os2p::proc::ClearRecordedSessions();
    EXPECT_NE(c.run(), 0u) << c.what;
    EXPECT_TRUE(os2p::proc::RecordedSessions().empty()) << c.what << ": nothing is started";
    EXPECT_FALSE(stdfs::exists(record)) << c.what << ": the DOS archiver ran";
    const auto boxes = os2p::win::RecordedMessageBoxes();
    ASSERT_EQ(boxes.size(), 1u) << c.what;
    EXPECT_EQ(boxes[0].caption, "Error") << c.what;
    EXPECT_NE(boxes[0].text.find("DOS archiver"), std::string::npos) << boxes[0].text;
    EXPECT_NE(boxes[0].text.find(std::string("\n") + c.name + "\n"), std::string::npos)
        << c.what << ": " << boxes[0].text;
    stdfs::remove(record);
  }
}

PSZ TypedArchive(PCSZ pszPath) {
  static CHAR szArchive[CCHMAXPATH];
  std::snprintf(szArchive, sizeof szArchive, "%s", pszPath);
  ArchiveType(szArchive);
  return szArchive;
}

// DOS names hold no blanks and the DOS support program has no quoting: a
// quoted name would reach a DOS archiver as pieces with quote marks.
TEST_F(DosForm, ANameWithABlankIsRefusedBeforeTheDosArchiverRuns) {
  PrfWriteProfileString(hIni, "Kestro", "UnZipper", "C:\\TOOLS\\DOSARC.COM");
  const RefusedCase cases[] = {
      {"extract of selected members", "File 1.txt",
       [] {
         PSZ szArchive = TypedArchive("C:\\ARC\\BACKUP.ZIP");
         return ExtractFiles(szArchive,
                             LiteralList(szArchive, {"README.TXT", "File 1.txt"}, NAME_MEMBER),
                             "C:\\EXTRACT", FALSE, TRUE);
       }},
      {"delete of a member", "a b.txt",
       [] {
         PSZ szArchive = TypedArchive("C:\\ARC\\BACKUP.ZIP");
         return DeleteFiles(szArchive, LiteralList(szArchive, {"a b.txt"}, NAME_MEMBER));
       }},
      {"add of a file", "C:\\IN\\my file.txt",
       [] {
         PSZ szArchive = TypedArchive("C:\\ARC\\BACKUP.ZIP");
         return AddFiles(szArchive, LiteralList(szArchive, {"C:\\IN\\my file.txt"}, NAME_FILE),
                         0, 1, FALSE, FALSE, FALSE);
       }},
      {"listing of an archive in a folder with a blank", "C:\\MY ARC\\BACKUP.zip",
       [] {
         return ListArchive(TypedArchive("C:\\MY ARC\\BACKUP.ZIP"));
       }},
      {"extract into a folder with a blank", "C:\\MY OUT",
       [] {
         PSZ szArchive = TypedArchive("C:\\ARC\\BACKUP.ZIP");
         return ExtractFiles(szArchive, LiteralList(szArchive, {"README.TXT"}, NAME_MEMBER),
                             "C:\\MY OUT", FALSE, TRUE);
       }},
  };
  ExpectEachRefusedBeforeTheDosArchiverRuns(C("DOSARC.TXT"), cases);
}

// A DOS archiver has no word that ends its switches: a name that begins
// with "-" or "/" (a member of a downloaded archive, say) would be read as
// switches, "-m" or "-d" among them.
TEST_F(DosForm, ANameThatReadsAsASwitchIsRefusedBeforeTheDosArchiverRuns) {
  PrfWriteProfileString(hIni, "Kestro", "UnZipper", "C:\\TOOLS\\DOSARC.COM");
  PrfWriteProfileString(hIni, "Kestro", "LHAer", "C:\\TOOLS\\DOSARC.COM");
  const RefusedCase cases[] = {
      {"extract of a member named like switches", "-dash.txt",
       [] {
         PSZ szArchive = TypedArchive("C:\\ARC\\BACKUP.ZIP");
         return ExtractFiles(szArchive,
                             LiteralList(szArchive, {"README.TXT", "-dash.txt"}, NAME_MEMBER),
                             "C:\\EXTRACT", FALSE, TRUE);
       }},
      {"delete of a member named -m", "-m",
       [] {
         PSZ szArchive = TypedArchive("C:\\ARC\\BACKUP.ZIP");
         return DeleteFiles(szArchive, LiteralList(szArchive, {"-m"}, NAME_MEMBER));
       }},
      {"extract of a member stored with a leading slash", "/etc/passwd",
       [] {
         PSZ szArchive = TypedArchive("C:\\ARC\\BACKUP.ZIP");
         return ExtractFiles(szArchive, LiteralList(szArchive, {"/etc/passwd"}, NAME_MEMBER),
                             "C:\\EXTRACT", FALSE, TRUE);
       }},
      {"add of a typed name", "-x.txt",
       [] {
         PSZ szArchive = TypedArchive("C:\\ARC\\BACKUP.ZIP");
         return AddFiles(szArchive, strdup("README.TXT -x.txt"), 0, 1, FALSE, FALSE, FALSE);
       }},
      {"delete from an LZH archive", "-dash.txt",
       [] {
         PSZ szArchive = TypedArchive("C:\\ARC\\BACKUP.LZH");
         return DeleteFiles(szArchive, LiteralList(szArchive, {"-dash.txt"}, NAME_MEMBER));
       }},
  };
  ExpectEachRefusedBeforeTheDosArchiverRuns(C("DOSARC.TXT"), cases);
}

// A DOS archiver in a folder with a long name is out of DOS's reach: the
// DOS support program ends with 255 and writes nothing, and the capture
// then says what happened, for the failure box to show.
TEST_F(DosForm, AnArchiverDosCannotReachIsNamedInTheCapture) {
  stdfs::create_directories(C("dos-tools-long"));
  stdfs::copy_file(stdfs::path(DOS_TEST_PROGRAMS) / "DOSARC.COM", C("dos-tools-long/DOSARC.COM"));
  PrfWriteProfileString(hIni, "Kestro", "Zipper", "C:\\dos-tools-long\\DOSARC.COM");
  CHAR szArchive[CCHMAXPATH] = "C:\\ARC\\BACKUP.ZIP";
  ListArchive(szArchive);
  EXPECT_EQ(LastArchiverEnd().usExitCode, 255u);
  EXPECT_FALSE(stdfs::exists(C("DOSARC.TXT")));
  CHAR szLines[1024];
  ASSERT_GT(ArchiverLastLines(szLines, sizeof szLines), 0u) << "nothing says why";
  EXPECT_EQ(std::string(szLines),
            "C:\\dos-tools-long\\DOSARC.COM was not found in the DOS session.\n"
            "DOS sees only short (8.3) names of folders and files.")
      << szLines;

  // An archiver that runs and ends with an error of its own keeps its own
  // words (here: the listing it printed), whatever its exit code.
  PrfWriteProfileString(hIni, "Kestro", "Zipper", "C:\\TOOLS\\DOSARC.COM");
  EXPECT_EQ(ListArchive(szArchive), 0u);
  ASSERT_GT(ArchiverLastLines(szLines, sizeof szLines), 0u);
  EXPECT_EQ(std::string(szLines).find("was not found"), std::string::npos) << szLines;
}

TEST_F(DosForm, WithoutDosboxTheSessionFailsAtOnceWithAMessage) {
  setenv("OS2_DOSBOX", "/nonexistent/dosbox", 1);
  CHAR szArchive[CCHMAXPATH] = "C:\\A.ZIP";
  ::testing::internal::CaptureStderr();
  const ULONG rc = ListArchive(szArchive);
  const std::string printed = ::testing::internal::GetCapturedStderr();
  unsetenv("OS2_DOSBOX");
  EXPECT_NE(rc, 0u);
  const auto boxes = os2p::win::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text.rfind("DosStartSession failed", 0), 0u) << boxes[0].text;
  // the box carries only a code; the reason is told where it can be read
  EXPECT_NE(printed.find("DOSBox was not found at /nonexistent/dosbox"), std::string::npos)
      << printed;
  EXPECT_FALSE(stdfs::exists(C("DOSARC.TXT")));
}

TEST_F(DosForm, WithoutVornixNothingStarts) {
  std::snprintf(szDosSupport, CCHMAXPATH, "%s", "C:\\NOWHERE\\Vornix.exe");
  CHAR szArchive[CCHMAXPATH] = "C:\\A.ZIP";
  EXPECT_EQ(ListArchive(szArchive), 1u);
  const auto boxes = os2p::win::RecordedMessageBoxes();
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].text, "Unable to locate C:\\NOWHERE\\Vornix.exe");
  EXPECT_TRUE(os2p::proc::RecordedSessions().empty()) << "no session is started";
  EXPECT_FALSE(stdfs::exists(C("DOSARC.TXT")));
}

}  // namespace
