// Parameter strings of every operation, piece by piece, in both forms.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>

#include "arcfunc.h"
#include "infozip.h"
#include "lh.h"
#include "parmstr.h"
#include "pkzip.h"

namespace {

// Builds the parameter string of each archiver operation and compares it with the exact text
// expected, blanks included. A table of cases runs each builder in two forms: the DOS form ends
// with the capture file as a last word, and the command processor form wraps the command in /C
// "..." and redirects both output streams to that file. Separate tests cover self-extractors,
// which have one form, and the length limits. Builders append to a ParmString, so one that is
// reused must be cleared first.
struct ParmCase {
  const char* what;
  std::function<void(ParmString&, LaunchForm)> build;
  const char* dosForm;
  const char* cmdForm;
};

// Both forms share one static ParmString. The result is returned as a std::string copy, so
// clearing the buffer for the second form does not disturb the text of the first.
std::string Built(const ParmCase& c, LaunchForm form) {
  static ParmString parms;
  parms.Clear();
  c.build(parms, form);
  EXPECT_FALSE(parms.Overflowed());
  return parms.Text();
}

// The archive path passes through the type test first, as in every operation.
std::string Typed(const char* pszPath) {
  // ArchiveType rewrites the extension in place, so it needs a writable copy: "C:\A.ZIP" comes
  // back as "C:\A.zip", the spelling that the expected strings hold.
  CHAR sz[CCHMAXPATH];
  std::snprintf(sz, sizeof sz, "%s", pszPath);
  ArchiveType(sz);
  return sz;
}

class ParmTable : public ::testing::TestWithParam<ParmCase> {};

TEST_P(ParmTable, BothForms) {
  const ParmCase& c = GetParam();
  EXPECT_EQ(Built(c, FORM_DOS), c.dosForm) << c.what;
  EXPECT_EQ(Built(c, FORM_CMD), c.cmdForm) << c.what;
}

// These are set up before any test runs and live as long as the program, so the lambdas below can
// name them without a capture and hand out their c_str() pointers.
const std::string aZip = Typed("C:\\A.ZIP");
const std::string aLzh = Typed("C:\\A.LZH");

const ParmCase kCases[] = {
    // ZIP through PKZIP and PKUNZIP.
    {"pkzip list",
     [](ParmString& p, LaunchForm f) { Pkzip_ListParms(p, f, "PKZIP.EXE", aZip.c_str()); },
     "PKZIP.EXE -vb C:\\A.zip c:\\fv.cap", "/C \"PKZIP.EXE -vb C:\\A.zip > c:\\fv.cap 2>&1\""},
    {"pkzip add update speed collect store move",
     [](ParmString& p, LaunchForm f) {
       // Mode 2 gives -u and speed 1 gives no switch; the three flags that follow give -r, -p and
       // -m in that order.
       Pkzip_AddParms(p, f, "C:\\ZIP\\ZIPPER.EXE", aZip.c_str(), "X.TXT Y.TXT", 2, 1, TRUE,
                      TRUE, TRUE);
     },
     "C:\\ZIP\\ZIPPER.EXE -u -r -p -m C:\\A.zip X.TXT Y.TXT c:\\fv.cap",
     "/C \"C:\\ZIP\\ZIPPER.EXE -u -r -p -m C:\\A.zip X.TXT Y.TXT > c:\\fv.cap 2>&1\""},
    {"pkzip add freshen smallest",
     [](ParmString& p, LaunchForm f) {
       // Mode 1 gives -f, and 0 in the next argument, smallest size, gives -ex.
       Pkzip_AddParms(p, f, "PKZIP.EXE", aZip.c_str(), "X.TXT", 1, 0, FALSE, FALSE, FALSE);
     },
     "PKZIP.EXE -f -ex C:\\A.zip X.TXT c:\\fv.cap",
     "/C \"PKZIP.EXE -f -ex C:\\A.zip X.TXT > c:\\fv.cap 2>&1\""},
    {"pkzip add plain",
     [](ParmString& p, LaunchForm f) {
       Pkzip_AddParms(p, f, "PKZIP.EXE", aZip.c_str(), "X.TXT", 0, 1, FALSE, FALSE, FALSE);
     },
     "PKZIP.EXE C:\\A.zip X.TXT c:\\fv.cap", "/C \"PKZIP.EXE C:\\A.zip X.TXT > c:\\fv.cap 2>&1\""},
    {"pkzip delete",
     [](ParmString& p, LaunchForm f) {
       Pkzip_DeleteParms(p, f, "PKZIP.EXE", aZip.c_str(), "X.TXT Y.TXT");
     },
     "PKZIP.EXE -d C:\\A.zip X.TXT Y.TXT c:\\fv.cap",
     "/C \"PKZIP.EXE -d C:\\A.zip X.TXT Y.TXT > c:\\fv.cap 2>&1\""},
    {"pkunzip extract all, no options",
     [](ParmString& p, LaunchForm f) {
       // The empty file list means all members. Its place is still kept, which is why two blanks
       // stand before the capture file. PKUNZIP takes the target directory ahead of the names.
       Pkzip_ExtractParms(p, f, "PKUNZIP.EXE", aZip.c_str(), "", "D:\\OUT", FALSE, FALSE);
     },
     "PKUNZIP.EXE -o C:\\A.zip D:\\OUT  c:\\fv.cap",
     "/C \"PKUNZIP.EXE -o C:\\A.zip D:\\OUT  > c:\\fv.cap 2>&1\""},
    {"pkunzip extract newer, restore dirs",
     [](ParmString& p, LaunchForm f) {
       Pkzip_ExtractParms(p, f, "PKUNZIP.EXE", aZip.c_str(), "X.TXT", "D:\\OUT", TRUE, TRUE);
     },
     "PKUNZIP.EXE -o -n -d C:\\A.zip D:\\OUT X.TXT c:\\fv.cap",
     "/C \"PKUNZIP.EXE -o -n -d C:\\A.zip D:\\OUT X.TXT > c:\\fv.cap 2>&1\""},

    // ZIP through InfoZIP.
    {"unzip list",
     [](ParmString& p, LaunchForm f) { InfoZip_ListParms(p, f, "UNZIP.EXE", aZip.c_str()); },
     "UNZIP.EXE -v C:\\A.zip c:\\fv.cap", "/C \"UNZIP.EXE -v C:\\A.zip > c:\\fv.cap 2>&1\""},
    {"zip add, speed, store paths: no switch",
     [](ParmString& p, LaunchForm f) {
       // ZIP keeps paths unless told otherwise, so the switch is the reverse of PKZIP's: storing
       // paths adds nothing here, and dropping them adds -j in the next case.
       InfoZip_AddParms(p, f, "ZIP.EXE", aZip.c_str(), "X.TXT", 0, 1, FALSE, TRUE, FALSE);
     },
     "ZIP.EXE C:\\A.zip X.TXT c:\\fv.cap", "/C \"ZIP.EXE C:\\A.zip X.TXT > c:\\fv.cap 2>&1\""},
    {"zip add every switch",
     [](ParmString& p, LaunchForm f) {
       InfoZip_AddParms(p, f, "ZIP.EXE", aZip.c_str(), "X.TXT", 1, 0, TRUE, FALSE, TRUE);
     },
     "ZIP.EXE -f -9 -r -j -m C:\\A.zip X.TXT c:\\fv.cap",
     "/C \"ZIP.EXE -f -9 -r -j -m C:\\A.zip X.TXT > c:\\fv.cap 2>&1\""},
    {"zip add update",
     [](ParmString& p, LaunchForm f) {
       InfoZip_AddParms(p, f, "ZIP.EXE", aZip.c_str(), "X.TXT", 2, 1, FALSE, TRUE, FALSE);
     },
     "ZIP.EXE -u C:\\A.zip X.TXT c:\\fv.cap", "/C \"ZIP.EXE -u C:\\A.zip X.TXT > c:\\fv.cap 2>&1\""},
    {"zip delete",
     [](ParmString& p, LaunchForm f) {
       InfoZip_DeleteParms(p, f, "ZIP.EXE", aZip.c_str(), "X.TXT");
     },
     "ZIP.EXE -d C:\\A.zip X.TXT c:\\fv.cap", "/C \"ZIP.EXE -d C:\\A.zip X.TXT > c:\\fv.cap 2>&1\""},
    {"unzip extract newer, no restore",
     [](ParmString& p, LaunchForm f) {
       // UNZIP's target follows the names, after its own -d. Not restoring directories is what
       // needs a switch, -j, where PKUNZIP needs -d to restore them.
       InfoZip_ExtractParms(p, f, "UNZIP.EXE", aZip.c_str(), "X.TXT", "D:\\OUT", TRUE, FALSE);
     },
     "UNZIP.EXE -o -f -j C:\\A.zip X.TXT -d D:\\OUT c:\\fv.cap",
     "/C \"UNZIP.EXE -o -f -j C:\\A.zip X.TXT -d D:\\OUT > c:\\fv.cap 2>&1\""},
    {"unzip extract all, restore dirs",
     [](ParmString& p, LaunchForm f) {
       InfoZip_ExtractParms(p, f, "UNZIP.EXE", aZip.c_str(), "", "D:\\OUT", FALSE, TRUE);
     },
     "UNZIP.EXE -o C:\\A.zip  -d D:\\OUT c:\\fv.cap",
     "/C \"UNZIP.EXE -o C:\\A.zip  -d D:\\OUT > c:\\fv.cap 2>&1\""},

    // LZH through LH.
    {"lh list",
     [](ParmString& p, LaunchForm f) { Lh_ListParms(p, f, "LH.EXE", aLzh.c_str()); },
     "LH.EXE L C:\\A.lzh /sio c:\\fv.cap", "/C \"LH.EXE L C:\\A.lzh  /sio > c:\\fv.cap 2>&1\""},
    {"lh add update collect move",
     [](ParmString& p, LaunchForm f) {
       // The final TRUE, move, changes the command letter from A to M instead of adding a switch.
       // LH's builder takes no compression argument.
       Lh_AddParms(p, f, "LH.EXE", aLzh.c_str(), "X.TXT", 2, TRUE, FALSE, TRUE);
     },
     "LH.EXE M C:\\A.lzh X.TXT /m /s /i /o c:\\fv.cap",
     "/C \"LH.EXE M C:\\A.lzh X.TXT /m /s /i /o > c:\\fv.cap 2>&1\""},
    {"lh add freshen, store paths",
     [](ParmString& p, LaunchForm f) {
       // Freshen yields the same /m as update above, and stored paths the same /s as collecting.
       Lh_AddParms(p, f, "LH.EXE", aLzh.c_str(), "X.TXT", 1, FALSE, TRUE, FALSE);
     },
     "LH.EXE A C:\\A.lzh X.TXT /m /s /i /o c:\\fv.cap",
     "/C \"LH.EXE A C:\\A.lzh X.TXT /m /s /i /o > c:\\fv.cap 2>&1\""},
    {"lh add plain",
     [](ParmString& p, LaunchForm f) {
       Lh_AddParms(p, f, "LH.EXE", aLzh.c_str(), "X.TXT", 0, FALSE, FALSE, FALSE);
     },
     "LH.EXE A C:\\A.lzh X.TXT /i /o c:\\fv.cap",
     "/C \"LH.EXE A C:\\A.lzh X.TXT /i /o > c:\\fv.cap 2>&1\""},
    {"lh delete",
     [](ParmString& p, LaunchForm f) { Lh_DeleteParms(p, f, "LH.EXE", aLzh.c_str(), "X.TXT"); },
     "LH.EXE D C:\\A.lzh X.TXT c:\\fv.cap", "/C \"LH.EXE D C:\\A.lzh X.TXT > c:\\fv.cap 2>&1\""},
    {"lh extract all, restore dirs",
     [](ParmString& p, LaunchForm f) {
       // Restoring directories adds /s while the command letter stays X. The command processor
       // form has an extra blank before the redirection, and the comparison is exact, so a change
       // in spacing fails here.
       Lh_ExtractParms(p, f, "LH.EXE", aLzh.c_str(), "", "D:\\OUT", TRUE);
     },
     "LH.EXE X C:\\A.lzh D:\\OUT  /s /i /o c:\\fv.cap",
     "/C \"LH.EXE X C:\\A.lzh D:\\OUT  /s /i /o  > c:\\fv.cap 2>&1\""},
    {"lh extract named, flat",
     [](ParmString& p, LaunchForm f) {
       Lh_ExtractParms(p, f, "LH.EXE", aLzh.c_str(), "X.TXT", "D:\\OUT", FALSE);
     },
     "LH.EXE X C:\\A.lzh D:\\OUT X.TXT /i /o c:\\fv.cap",
     "/C \"LH.EXE X C:\\A.lzh D:\\OUT X.TXT /i /o  > c:\\fv.cap 2>&1\""},

    // Names that hold blanks are quoted; the rest stays as it is.
    {"blanks in archiver, archive and target",
     [](ParmString& p, LaunchForm f) {
       // The builder quotes the archiver, archive and target itself, but passes the file list
       // through unchanged, so names with blanks must arrive there already quoted. The outer
       // quotes after /C enclose the whole command, and the inner ones are not escaped.
       InfoZip_ExtractParms(p, f, "C:\\My Tools\\unzip.exe", "C:\\My Zips\\a b.zip",
                            "\"x y.txt\" z.txt", "D:\\Out Dir", FALSE, TRUE);
     },
     "\"C:\\My Tools\\unzip.exe\" -o \"C:\\My Zips\\a b.zip\" \"x y.txt\" z.txt -d \"D:\\Out "
     "Dir\" c:\\fv.cap",
     "/C \"\"C:\\My Tools\\unzip.exe\" -o \"C:\\My Zips\\a b.zip\" \"x y.txt\" z.txt -d "
     "\"D:\\Out Dir\" > c:\\fv.cap 2>&1\""},
};

INSTANTIATE_TEST_SUITE_P(Archivers, ParmTable, ::testing::ValuesIn(kCases));

TEST(MakeExeParms, OneFormEach) {
  ParmString parms;
  CHAR szArchive[CCHMAXPATH] = "C:\\ARC\\TOOLS.LZH";
  ArchiveType(szArchive);
  // The output name is the archive's with its extension replaced by .exe. The check on szArchive
  // below makes sure that this happens without altering the caller's string.
  Lh_MakeExeParms(parms, "C:\\LH\\SE.EXE", szArchive);
  EXPECT_STREQ(parms.Text(),
               "/C \"copy /b C:\\LH\\SE.EXE + C:\\ARC\\TOOLS.lzh C:\\ARC\\TOOLS.exe > c:\\fv.cap 2>&1\"");
  EXPECT_STREQ(szArchive, "C:\\ARC\\TOOLS.lzh");

  // Names with blanks, and names with copy's join sign, are each one operand.
  struct {
    // An unquoted "+" inside a name would make copy see two files to join, so such names are
    // quoted even without blanks; the "+" between the two inputs must stay bare.
    PCSZ pszSelfExtractor, pszArchive, pszExpected;
  } cases[] = {
      {"C:\\LH\\SE.EXE", "C:\\My Arc\\t.lzh",
       "/C \"copy /b C:\\LH\\SE.EXE + \"C:\\My Arc\\t.lzh\" \"C:\\My Arc\\t.exe\" > c:\\fv.cap 2>&1\""},
      {"C:\\LH\\SE.EXE", "C:\\ARC\\c++.lzh",
       "/C \"copy /b C:\\LH\\SE.EXE + \"C:\\ARC\\c++.lzh\" \"C:\\ARC\\c++.exe\" > c:\\fv.cap 2>&1\""},
      {"C:\\L+H\\SE.EXE", "C:\\A+B C\\t.lzh",
       "/C \"copy /b \"C:\\L+H\\SE.EXE\" + \"C:\\A+B C\\t.lzh\" \"C:\\A+B C\\t.exe\" > c:\\fv.cap 2>&1\""},
  };
  for (auto& c : cases) {
    parms.Clear();
    Lh_MakeExeParms(parms, c.pszSelfExtractor, c.pszArchive);
    EXPECT_STREQ(parms.Text(), c.pszExpected);
  }

  parms.Clear();
  Pkzip_MakeExeParms(parms, "C:\\A.zip");
  EXPECT_STREQ(parms.Text(), "/C \"ZIP2EXE C:\\A.zip > c:\\fv.cap 2>&1\"");
}

TEST(ParmString, PieceThatDoesNotFitIsNotWrittenAndMarksTheString) {
  static ParmString parms;
  // The list alone is as long as CCHMAXPARMS, so with the command and archive already in the
  // string it cannot fit.
  std::string files(CCHMAXPARMS, 'x');
  InfoZip_DeleteParms(parms, FORM_CMD, "ZIP.EXE", "C:\\A.zip", files.c_str());
  EXPECT_TRUE(parms.Overflowed());
  EXPECT_FALSE(parms.FitsForm(FORM_CMD));
  EXPECT_LE(parms.Length(), static_cast<size_t>(CCHMAXPARMS));
  EXPECT_EQ(std::strlen(parms.Text()), parms.Length());
  // Nothing after the piece that failed got in either.
  EXPECT_EQ(std::string(parms.Text()).find("fv.cap"), std::string::npos);
}

TEST(ParmString, LongListsFitTheCommandProcessorButNotADosProgram) {
  static ParmString parms;
  // A selection of 400 names: far past the old 299-character buffer.
  std::string files;
  // Each name takes 11 characters, blank included, plus its digits: 10 of 12, 90 of 13 and 300 of
  // 14 make 5490.
  for (int i = 0; i < 400; ++i) files += "member" + std::to_string(i) + ".txt ";
  InfoZip_DeleteParms(parms, FORM_CMD, "ZIP.EXE", "C:\\A.zip", files.c_str());
  EXPECT_TRUE(parms.FitsForm(FORM_CMD));
  EXPECT_NE(std::string(parms.Text()).find("member399.txt"), std::string::npos);

  parms.Clear();
  InfoZip_DeleteParms(parms, FORM_DOS, "ZIP.EXE", "C:\\A.zip", files.c_str());
  EXPECT_FALSE(parms.FitsForm(FORM_DOS));
}

TEST(ParmString, DosFormKeepsToWhatTheDosSupportProgramTakes) {
  static ParmString parms;
  // The parameters are the words between archiver and capture file, joined
  // by single blanks: "-d C:\A.zip " and the list.
  const size_t cchBefore = std::strlen("-d C:\\A.zip ");
  // The text before the list is 12 characters, so 67 letters give parameters of 79, which fit, and
  // 68 give 80, which do not. The 80-character archiver fails by itself, as its whole line is just
  // 104. In the last row 60 for the archiver, 62 of parameters, 9 for the capture file and two
  // blanks make 133.
  struct {
    const char* what;
    std::string archiver;
    size_t cchFiles;
    BOOL fFits;
  } cases[] = {
      {"short", "PKZIP.EXE", 10, TRUE},
      {"parameters of 79", "PKZIP.EXE", 79 - cchBefore, TRUE},
      {"parameters of 80", "PKZIP.EXE", 80 - cchBefore, FALSE},
      {"archiver of 80", std::string(80, 'p'), 1, FALSE},
      {"every part short, the whole past 126", std::string(60, 'p'), 50, FALSE},
  };
  for (auto& c : cases) {
    parms.Clear();
    std::string files(c.cchFiles, 'f');
    Pkzip_DeleteParms(parms, FORM_DOS, c.archiver.c_str(), "C:\\A.zip", files.c_str());
    EXPECT_EQ(parms.FitsForm(FORM_DOS), c.fFits) << c.what;
  }
  // Runs of blanks count once, as the DOS support program joins the words.
  parms.Clear();
  // The fixed part is again 12 characters, so a target of 67 brings the joined words to 79. The
  // empty file list adds a second blank, and counting it would give 80 and refuse the string.
  std::string target(79 - std::strlen("-o C:\\A.zip "), 't');
  Pkzip_ExtractParms(parms, FORM_DOS, "PKUNZIP.EXE", "C:\\A.zip", "", target.c_str(), FALSE,
                     FALSE);
  // Confirms that the double blank really is in the text; without it the check below would prove
  // nothing about how blanks are counted.
  EXPECT_NE(std::string(parms.Text()).find("  c:\\fv.cap"), std::string::npos);
  EXPECT_TRUE(parms.FitsForm(FORM_DOS));
}

}  // namespace
