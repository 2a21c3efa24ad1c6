#include "infozip.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "listing.h"
#include "literal.h"
#include "namelist.h"
#include "wildmatch.h"
#include "rootnames.h"
#include "zipnames.h"

namespace {

PCSZ const pszDefaultZipper = "ZIP.EXE";
PCSZ const pszDefaultUnZipper = "UNZIP.EXE";

// A member line of "unzip -v" starts with the member's length; warnings and
// empty lines that UNZIP prints among them do not.
BOOL IsMemberLine(PCSZ pszLine) {
  while (*pszLine == ' ' || *pszLine == '\t') ++pszLine;
  return std::isdigit(static_cast<unsigned char>(*pszLine));
}

// Both programs read the brackets as a class of one character; a name that
// begins like "c:" would be taken for a DOS path by the command processor.
PCSZ EscapeMemberChar(PCSZ pszName, PCSZ pch) {
  switch (*pch) {
    case '*': return "[*]";
    case '?': return "[?]";
    case '[': return "[[]";
    case '\\': return "\\\\";
    case '-': return pch == pszName ? "[-]" : nullptr;
    case ':':
      return pch == pszName + 1 && std::isalpha(static_cast<UCHAR>(pszName[0])) ? "[:]" : nullptr;
    default: return nullptr;
  }
}

// A file to add has its wildcard characters in brackets too, so that the
// program's own expansion of typed file patterns (ExpandFileSpecs) passes it
// over and hands ZIP the name itself.
PCSZ EscapeFileChar(PCSZ pszName, PCSZ pch) {
  switch (*pch) {
    case '*': return "[*]";
    case '?': return "[?]";
    case '[': return "[[]";
    case '-': return pch == pszName ? "./-" : nullptr;
    default: return nullptr;
  }
}

void AppendAddSwitches(ParmString& parms, ULONG ulAddMode, ULONG ulCompression, BOOL fCollect,
                       BOOL fStorePaths, BOOL fMoveFiles) {
  if (ulAddMode == 1) parms.Append("-f ");
  if (ulAddMode == 2) parms.Append("-u ");
  if (ulCompression == 0) parms.Append("-9 ");
  if (fCollect) parms.Append("-r ");
  if (!fStorePaths) parms.Append("-j ");
  if (fMoveFiles) parms.Append("-m ");
}

// A list too long for the command line: ZIP reads the names from its
// standard input ("-@"), each line as it would read the word on its command
// line, so a literal name keeps its brackets there. ("-nw" is no way to
// make names literal: ZIP's delete still reads "?" in them as a wildcard.)
void BeginListCommand(ParmString& parms, PCSZ pszArchiver) {
  BeginCommand(parms, FORM_CMD, pszArchiver);
  parms.Append(" ");
}

void EndListCommand(ParmString& parms) {
  EndCommand(parms, FORM_CMD, " ", " -@ < " NAMES_FILE " > ");
}

}  // namespace

void InfoZip_ListParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive) {
  BeginCommand(parms, form, pszArchiver);
  parms.Append(" -v ");
  parms.AppendName(pszArchive);
  EndCommand(parms, form, " ", " > ");
}

void InfoZip_AddParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                      PCSZ pszFiles, ULONG ulAddMode, ULONG ulCompression, BOOL fCollect,
                      BOOL fStorePaths, BOOL fMoveFiles) {
  BeginCommand(parms, form, pszArchiver);
  parms.Append(" ");
  AppendAddSwitches(parms, ulAddMode, ulCompression, fCollect, fStorePaths, fMoveFiles);
  parms.AppendName(pszArchive);
  parms.Append(" ");
  parms.Append(pszFiles);
  EndCommand(parms, form, " ", " > ");
}

void InfoZip_DeleteParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                         PCSZ pszFiles) {
  BeginCommand(parms, form, pszArchiver);
  parms.Append(" -d ");
  parms.AppendName(pszArchive);
  parms.Append(" ");
  parms.Append(pszFiles);
  EndCommand(parms, form, " ", " > ");
}

void InfoZip_ExtractParms(ParmString& parms, LaunchForm form, PCSZ pszArchiver, PCSZ pszArchive,
                          PCSZ pszFiles, PCSZ pszTarget, BOOL fNewerOnly, BOOL fRestoreDirs) {
  BeginCommand(parms, form, pszArchiver);
  parms.Append(" -o ");
  if (fNewerOnly) parms.Append("-f ");
  if (!fRestoreDirs) parms.Append("-j ");
  parms.AppendName(pszArchive);
  parms.Append(" ");
  parms.Append(pszFiles);
  parms.Append(" -d ");
  parms.AppendName(pszTarget);
  EndCommand(parms, form, " ", " > ");
}

ULONG InfoZip_ListArchive(PSZ pszArchive) {
  return RunArchiverOperation(KEY_UNZIPPER, pszDefaultUnZipper, nullptr,
                              [&](ParmString& parms, const Archiver& unzipper) {
    InfoZip_ListParms(parms, unzipper.form, unzipper.szName, pszArchive);
  });
}

namespace {

// What the end record of a ZIP archive says, when the archive ends with one
// (and its comment).
struct EndRecord {
  BOOL fFound = FALSE;
  BOOL fEmpty = FALSE;
  ULONG cbComment = 0;
};

EndRecord ReadEndRecord(PCSZ pszArchive) {
  // The end record: signature, two disk numbers, two member counts, the
  // directory's size and offset, the comment's length; then the comment.
  const long cbEndRecord = 22;
  const long cbLongestComment = 0xFFFF;
  EndRecord record;
  std::FILE* pArchive = crt_fopen(pszArchive, "rb");
  if (!pArchive) return record;
  long cbFile = std::fseek(pArchive, 0, SEEK_END) == 0 ? std::ftell(pArchive) : -1;
  long cbTail = cbFile < cbEndRecord + cbLongestComment ? cbFile : cbEndRecord + cbLongestComment;
  static thread_local UCHAR abTail[22 + 0xFFFF];
  if (cbTail >= cbEndRecord && std::fseek(pArchive, cbFile - cbTail, SEEK_SET) == 0 &&
      std::fread(abTail, 1, static_cast<size_t>(cbTail), pArchive) == static_cast<size_t>(cbTail)) {
    auto Word = [](const UCHAR* pb) { return static_cast<ULONG>(pb[0] | (pb[1] << 8)); };
    for (long ib = cbTail - cbEndRecord; ib >= 0; --ib) {
      const UCHAR* pb = abTail + ib;
      if (pb[0] != 'P' || pb[1] != 'K' || pb[2] != 5 || pb[3] != 6) continue;
      if (ib + cbEndRecord + static_cast<long>(Word(pb + 20)) != cbTail) continue;
      BOOL fNoMembers = Word(pb + 8) == 0 && Word(pb + 10) == 0;
      BOOL fNoDirectory = Word(pb + 12) == 0 && Word(pb + 14) == 0;
      record.fFound = TRUE;
      record.fEmpty = fNoMembers && fNoDirectory;
      record.cbComment = Word(pb + 20);
      break;
    }
  }
  std::fclose(pArchive);
  return record;
}

}  // namespace

ULONG InfoZip_BuildFileList(PSZ pszArchive) {
  // Without a comment nothing but the header can look like the header, and
  // the listing is read in one pass.
  EndRecord record = ReadEndRecord(pszArchive);
  BOOL fPlain = record.fFound && record.cbComment == 0;
  ULONG ulResult = ConvertListing(fPlain ? InfoZip_ReadPlainListing : InfoZip_ReadListing);
  // The list file stays empty: an archive without members, or no listing.
  if (ulResult == INFOZIP_ARCHIVE_LINE_ONLY) ulResult = InfoZip_IsEmptyZip(pszArchive) ? 1 : 0;
  return ulResult;
}

BOOL InfoZip_IsEmptyZip(PCSZ pszArchive) { return ReadEndRecord(pszArchive).fEmpty; }

namespace {

struct AddOptions {
  ULONG ulAddMode;
  ULONG ulCompression;
  BOOL fCollect;
  BOOL fStorePaths;
  BOOL fMoveFiles;
};

// The lines ZIP reads for the words of a list: each word as the command
// processor hands it over. FALSE when one of them is a name on a drive,
// which only the command processor turns into the host's path (the runs
// from the drives' roots name files relative to the root).
BOOL ListWordsAsLines(PCSZ pszFiles, std::vector<std::string>& words) {
  words = CmdSplitWords(pszFiles);
  return std::none_of(words.begin(), words.end(), [](const std::string& strWord) {
    return strWord.size() >= 2 && strWord[1] == ':' && std::isalpha(static_cast<UCHAR>(strWord[0]));
  });
}

void Wipe(std::string& str) { std::fill(str.begin(), str.end(), '\0'); }

// Runs the string that build makes with the names ZIP reads from the list.
template <typename Build>
ULONG RunZipReading(const std::vector<std::string>& names, Build build) {
  ForgetArchiverEnd();
  std::string strLines;
  if (!BuildNameLines(names, strLines)) return 1;
  ParmString& parms = ScratchParms();
  build(parms);
  ULONG rc = StartArchiverWithNames(parms, strLines);
  Wipe(strLines);
  return rc;
}

ULONG RunZipAddReading(const Archiver& zipper, PSZ pszArchive,
                       const std::vector<std::string>& names, const AddOptions& o) {
  return RunZipReading(names, [&](ParmString& parms) {
    BeginListCommand(parms, zipper.szName);
    AppendAddSwitches(parms, o.ulAddMode, o.ulCompression, o.fCollect, o.fStorePaths,
                      o.fMoveFiles);
    parms.AppendName(pszArchive);
    EndListCommand(parms);
  });
}

// One run of ZIP over the names, from the current directory.
ULONG RunZipAdd(const Archiver& zipper, PSZ pszArchive, PCSZ pszFiles, const AddOptions& o) {
  if (!ArchiverTakesNames(zipper, pszFiles)) return 1;
  ParmString& parms = ScratchParms();
  InfoZip_AddParms(parms, zipper.form, zipper.szName, pszArchive, pszFiles, o.ulAddMode,
                   o.ulCompression, o.fCollect, o.fStorePaths, o.fMoveFiles);
  std::vector<std::string> names;
  if (!parms.Overflowed() || zipper.form != FORM_CMD || !ListWordsAsLines(pszFiles, names))
    return StartArchiver(zipper.form, parms);
  ULONG rc = RunZipAddReading(zipper, pszArchive, names, o);
  for (std::string& strName : names) Wipe(strName);
  return rc;
}

// Full names are stored below their drive's root, so ZIP runs once from the
// root of each drive they are on (after a run for the names relative to the
// current directory, if any), and the first run that fails ends the add.
ULONG RunZipAddFromRoots(const Archiver& zipper, PSZ pszArchive, PCSZ pszFiles,
                         const AddOptions& o) {
  DriveRootGroups groups(pszFiles);
  if (groups.drives.empty()) return RunZipAdd(zipper, pszArchive, pszFiles, o);
  ULONG rc = 0;
  if (!groups.strTyped.empty()) rc = RunZipAdd(zipper, pszArchive, groups.strTyped.c_str(), o);
  for (DriveRootNames& drive : groups.drives) {
    if (rc != 0) break;
    if (!drive.Enter()) {
      rc = RunZipAdd(zipper, pszArchive, pszFiles, o);
      break;
    }
    rc = RunZipAdd(zipper, pszArchive, drive.Files(), o);
    drive.Leave();
  }
  return rc;
}

}  // namespace

ULONG InfoZip_AddFiles(PSZ pszArchive, PSZ pszFiles, ULONG ulAddMode, ULONG ulCompression,
                       BOOL fCollect, BOOL fStorePaths, BOOL fMoveFiles) {
  Archiver zipper;
  QueryArchiver(KEY_ZIPPER, pszDefaultZipper, zipper);
  AddOptions options{ulAddMode, ulCompression, fCollect, fStorePaths, fMoveFiles};
  // ZIP here leaves wildcards to a shell, which the command processor is not.
  std::string strFiles = zipper.form == FORM_CMD ? ExpandFileSpecs(pszFiles, fCollect) : pszFiles;
  // Stored paths must not begin with the host's directories (a DOS ZIP
  // drops the drive itself). Only a full archive path is independent of the
  // directory ZIP runs in.
  // Names from a list file reach ZIP without the command processor, which
  // makes host paths of full names: a list that may be too long goes from
  // the roots even when no paths are stored (ZIP stores the same names).
  BOOL fMayBeTooLong = strFiles.size() > CCHMAXPARMS - 2 * CCHMAXPATH;
  BOOL fMayUseRoot = (fStorePaths || fMayBeTooLong) && zipper.form == FORM_CMD &&
                     IsFullDosName(pszArchive);
  ULONG rc = fMayUseRoot ? RunZipAddFromRoots(zipper, pszArchive, strFiles.c_str(), options)
                         : RunZipAdd(zipper, pszArchive, strFiles.c_str(), options);
  std::fill(strFiles.begin(), strFiles.end(), '\0');
  ReleaseFileList(pszFiles);
  return rc;
}

ULONG InfoZip_DeleteFiles(PSZ pszArchive, PSZ pszFiles) {
  Archiver zipper, unzipper;
  QueryArchiver(KEY_ZIPPER, pszDefaultZipper, zipper);
  QueryArchiver(KEY_UNZIPPER, pszDefaultUnZipper, unzipper);
  // The user chose members by the names UNZIP lists; ZIP may know them by others.
  // A list too long for the command line goes to ZIP as a list of names; one
  // that cannot is refused before anything runs.
  std::string strFiles = pszFiles;
  ParmString& parms = ScratchParms();
  InfoZip_DeleteParms(parms, zipper.form, zipper.szName, pszArchive, pszFiles);
  std::vector<std::string> names;
  BOOL fRefused = !parms.FitsForm(zipper.form) &&
                  (zipper.form != FORM_CMD || !ListWordsAsLines(pszFiles, names));
  ULONG rc = 1;
  if (fRefused || InfoZip_NamesForDelete(pszArchive, zipper, unzipper, strFiles)) {
    ParmString& named = ScratchParms();
    InfoZip_DeleteParms(named, zipper.form, zipper.szName, pszArchive, strFiles.c_str());
    BOOL fFromList = named.Overflowed() && zipper.form == FORM_CMD &&
                     ListWordsAsLines(strFiles.c_str(), names);
    rc = fFromList ? RunZipReading(names, [&](ParmString& list) {
                       BeginListCommand(list, zipper.szName);
                       list.Append("-d ");
                       list.AppendName(pszArchive);
                       EndListCommand(list);
                     })
                   : StartArchiver(zipper.form, named);
  }
  for (std::string& strName : names) Wipe(strName);
  std::fill(strFiles.begin(), strFiles.end(), '\0');
  ReleaseFileList(pszFiles);
  return rc;
}

ULONG InfoZip_ExtractFiles(PSZ pszArchive, PSZ pszFiles, PCSZ pszTarget, BOOL fNewerOnly,
                           BOOL fRestoreDirs) {
  return RunArchiverOperation(KEY_UNZIPPER, pszDefaultUnZipper, pszFiles,
                              [&](ParmString& parms, const Archiver& unzipper) {
    InfoZip_ExtractParms(parms, unzipper.form, unzipper.szName, pszArchive, pszFiles, pszTarget,
                         fNewerOnly, fRestoreDirs);
  });
}

ULONG InfoZip_MakeExe(PSZ pszArchive) {
  static thread_local CHAR szMessage[CCHMAXPATH + 128];
  std::snprintf(szMessage, sizeof szMessage,
                "Sorry, no InfoZIP facilities exist for making\n%s\na self-extracting file.",
                pszArchive);
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, szMessage, "Information", 0,
                MB_OK | MB_INFORMATION | MB_MOVEABLE);
  return 0;
}

namespace {

// The header's rule: below the line of column titles that begins with
// "Length", so that a line of the archive's comment is not taken for it.
BOOL IsHeaderRule(PCSZ pszLine, const std::string& strPrevious) {
  if (!std::strstr(pszLine, "------  ------")) return FALSE;
  size_t iTitle = strPrevious.find_first_not_of(" \t");
  return iTitle != std::string::npos && strPrevious.compare(iTitle, 6, "Length") == 0;
}

// Reading a capture up to the header's rule.
struct HeaderScan {
  explicit HeaderScan(std::FILE* pCapture) : reader(pCapture) {}

  // Reads up to and including the next header rule and counts its columns.
  // 0 at the end of the file, or INFOZIP_ARCHIVE_LINE_ONLY when the capture
  // began with UNZIP's "Archive:" line.
  ULONG Next() {
    for (;;) {
      if (!reader.Next()) return fArchiveLine ? INFOZIP_ARCHIVE_LINE_ONLY : 0;
      if (cLines++ == 0) fArchiveLine = std::strncmp(reader.Text(), "Archive:", 8) == 0;
      BOOL fRule = IsHeaderRule(reader.Text(), strPrevious);
      strPrevious.assign(reader.Text(), reader.Length());
      if (fRule) {
        cColumns = CountRuleColumns(reader.Text());
        return 1;
      }
    }
  }

  LineReader reader;
  std::string strPrevious;
  ULONG cLines = 0;
  BOOL fArchiveLine = FALSE;
  ULONG cColumns = 0;
};

void ReadMembers(LineReader& reader, std::FILE* pList, ULONG cColumns) {
  while (reader.Next()) {
    PCSZ pszLine = reader.Text();
    if (reader.Length() >= 2 && pszLine[1] == '-') break;
    if (!IsMemberLine(pszLine)) continue;
    // The name is the last column and may hold blanks of its own.
    PCSZ pszName = cColumns > 1 ? SkipColumns(pszLine, cColumns - 1) : nullptr;
    if (!pszName) pszName = AfterLastBlank(pszLine);
    if (!pszName) continue;
    if (PCSZ pszCaret = std::strchr(pszName, '^')) pszName = pszCaret + 1;
    WriteMemberLine(pList, pszName, pszLine + reader.Length());
  }
}

// UNZIP prints the archive's comment between its "Archive:" line and the
// header, and a comment can hold anything, lines shaped like the header
// included; the real header is the last one in the capture. fLastHeader
// looks for it first, when the capture can be read twice.
ULONG ReadListing(std::FILE* pCapture, std::FILE* pList, BOOL fLastHeader) {
  HeaderScan scan(pCapture);
  ULONG ulFound = scan.Next();
  if (ulFound != 1) return ulFound;
  long lBody = fLastHeader ? scan.reader.Tell() : -1;
  if (lBody >= 0) {
    ULONG cColumns = scan.cColumns;
    while (scan.Next() == 1) {
      lBody = scan.reader.Tell();
      cColumns = scan.cColumns;
    }
    if (lBody < 0 || !scan.reader.Seek(lBody)) return 0;
    scan.cColumns = cColumns;
  }
  ReadMembers(scan.reader, pList, scan.cColumns);
  return 1;
}

}  // namespace

ULONG InfoZip_ReadListing(std::FILE* pCapture, std::FILE* pList) {
  return ReadListing(pCapture, pList, TRUE);
}

ULONG InfoZip_ReadPlainListing(std::FILE* pCapture, std::FILE* pList) {
  return ReadListing(pCapture, pList, FALSE);
}

BOOL InfoZip_LiteralName(PCSZ pszName, LiteralUse use, PSZ pszLiteral, size_t cbLiteral) {
  return WriteLiteralName(pszName, use == NAME_MEMBER ? EscapeMemberChar : EscapeFileChar,
                          pszLiteral, cbLiteral);
}
