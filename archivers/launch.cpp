#include "launch.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "kestro.h"
#include "namelist.h"
#include "thread2.h"
#include "util.h"

namespace {

void ShowError(PCSZ pszText) {
  WinMessageBox(HWND_DESKTOP, HWND_DESKTOP, pszText, "Error", 0,
                MB_OK | MB_ERROR | MB_MOVEABLE);
}

thread_local ArchiverEnd lastEnd;

// The DOS support program ends with 255 and makes no capture file when it
// cannot find the archiver. The command processor says so into the capture
// for a program of this system; this says it for a DOS one, so that the user
// learns why (most often a long folder name, which DOS cannot reach).
void TellDosArchiverNotFound(PCSZ pszArchiver) {
  if (lastEnd.usExitCode != 255 || FileExists(CAPTURE_FILE)) return;
  std::FILE* pCapture = crt_fopen(CAPTURE_FILE, "w");
  if (!pCapture) return;
  std::fprintf(pCapture,
               "%s was not found in the DOS session.\n"
               "DOS sees only short (8.3) names of folders and files.\n",
               pszArchiver);
  std::fclose(pCapture);
}

ULONG Run(PCSZ pszProgram, ParmString& parms, const SESSIONINPUT* pInput = nullptr) {
  // RunChildSession trims both strings in place.
  CHAR szProgram[CCHMAXPATH];
  std::snprintf(szProgram, sizeof szProgram, "%s", pszProgram);
  BOOL fDos = std::strcmp(pszProgram, szDosSupport) == 0;
  CHAR szArchiver[CCHMAXPATH] = "";
  if (fDos) std::sscanf(parms.Text(), "%259s", szArchiver);
  USHORT usExitCode = 0;
  ULONG rc = RunChildSessionWithInput(szProgram, parms.Buffer(), CAPTURE_FILE, pInput,
                                      &usExitCode);
  lastEnd.fRan = rc == 0;
  lastEnd.usExitCode = rc == 0 ? usExitCode : 0;
  if (fDos && lastEnd.fRan) TellDosArchiverNotFound(szArchiver);
  return rc;
}

// The first name of a DOS-form string that had to be quoted, without its
// quotes, or FALSE when there is none.
BOOL FindQuotedName(PCSZ pszParms, PSZ pszName, size_t cbName) {
  PCSZ pszOpen = std::strchr(pszParms, '"');
  if (!pszOpen) return FALSE;
  PCSZ pszClose = std::strchr(pszOpen + 1, '"');
  size_t cchName = pszClose ? (size_t)(pszClose - pszOpen - 1) : std::strlen(pszOpen + 1);
  std::snprintf(pszName, cbName, "%.*s", (int)cchName, pszOpen + 1);
  return TRUE;
}

// DOS names hold no blanks, and the DOS support program splits its command
// line at every blank with no quoting: a quoted name would reach the DOS
// archiver as pieces with quote marks, naming nothing or something else.
BOOL RefuseQuotedDosName(PCSZ pszParms) {
  CHAR szName[CCHMAXPATH];
  if (!FindQuotedName(pszParms, szName, sizeof szName)) return FALSE;
  CHAR szMessage[CCHMAXPATH + 160];
  std::snprintf(szMessage, sizeof szMessage,
                "A DOS archiver cannot be given a name that holds a blank:\n%s\n"
                "Nothing is done.",
                szName);
  ShowError(szMessage);
  return TRUE;
}

}  // namespace

const ArchiverEnd& LastArchiverEnd() { return lastEnd; }

void ForgetArchiverEnd() { lastEnd = ArchiverEnd{FALSE, 0}; }

void QueryArchiver(PCSZ pszKey, PCSZ pszDefault, Archiver& archiver) {
  QuerySettingString(pszKey, pszDefault, archiver.szName);
  archiver.form = IsDosProgram(archiver.szName) ? FORM_DOS : FORM_CMD;
}

BOOL ArchiverTakesNames(const Archiver& archiver, PCSZ pszFiles) {
  if (archiver.form != FORM_DOS || !pszFiles) return TRUE;
  for (PCSZ p = pszFiles; *p;) {
    while (*p == ' ') ++p;
    if (!*p) break;
    PCSZ pszWord = p;
    // A quoted name is one word; the DOS form refuses it on its own.
    if (*p == '"') {
      PCSZ pszClose = std::strchr(p + 1, '"');
      p = pszClose ? pszClose + 1 : p + std::strlen(p);
    }
    while (*p && *p != ' ') ++p;
    if (*pszWord != '-' && *pszWord != '/') continue;
    CHAR szMessage[CCHMAXPATH + 160];
    std::snprintf(szMessage, sizeof szMessage,
                  "A DOS archiver would read this name as its switches:\n%.*s\n"
                  "Nothing is done.",
                  (int)std::min<size_t>((size_t)(p - pszWord), CCHMAXPATH), pszWord);
    ShowError(szMessage);
    return FALSE;
  }
  return TRUE;
}

ParmString& ScratchParms() {
  static thread_local ParmString parms;
  parms.Clear();
  return parms;
}

ULONG StartArchiver(LaunchForm form, ParmString& parms) {
  ForgetArchiverEnd();
  if (form == FORM_DOS && !FileExists(szDosSupport)) {
    CHAR szMessage[CCHMAXPATH + 32];
    std::snprintf(szMessage, sizeof szMessage, "Unable to locate %s", szDosSupport);
    ShowError(szMessage);
    return 1;
  }
  if (form == FORM_DOS && RefuseQuotedDosName(parms.Text())) return 1;
  if (!parms.FitsForm(form)) {
    ShowError(form == FORM_DOS
                  ? "The list of files is too long for the command line of a DOS archiver.\n"
                    "Please choose fewer files at a time, or extract all members or type a "
                    "file specification instead."
                  : "The list of files is too long for one command line.\n"
                    "Please choose fewer files at a time, or extract all members or type a "
                    "file specification instead.");
    return 1;
  }
  return Run(form == FORM_DOS ? szDosSupport : CMD_PROGRAM, parms);
}

ULONG StartArchiverWithNames(ParmString& parms, const std::string& strNames) {
  ForgetArchiverEnd();
  if (!parms.FitsForm(FORM_CMD)) {
    ShowError("The command line is too long.");
    return 1;
  }
  SESSIONINPUT input{NAMES_FILE, strNames.data(), static_cast<ULONG>(strNames.size())};
  return Run(CMD_PROGRAM, parms, &input);
}

ULONG StartCommandProcessor(ParmString& parms) {
  ForgetArchiverEnd();
  if (!parms.FitsForm(FORM_CMD)) {
    ShowError("The command line is too long.");
    return 1;
  }
  return Run(CMD_PROGRAM, parms);
}

void ReleaseFileList(PSZ pszFiles) {
  if (!pszFiles) return;
  std::memset(pszFiles, 0, std::strlen(pszFiles));
  std::free(pszFiles);
}

ULONG ConvertListing(PFNREADLISTING pfnRead) {
  std::FILE* pCapture = crt_fopen(CAPTURE_FILE, "r");
  if (!pCapture) return 0;
  std::FILE* pList = crt_fopen(LIST_FILE, "w");
  if (!pList) {
    std::fclose(pCapture);
    return 0;
  }
  // Names go out a line at a time: a large buffer makes few writes of them.
  std::setvbuf(pList, nullptr, _IOFBF, 1 << 16);
  ULONG ulResult = pfnRead(pCapture, pList);
  // A list file that could not be written whole is no list.
  if (std::ferror(pList)) ulResult = 0;
  if (std::fclose(pList) != 0) ulResult = 0;
  std::fclose(pCapture);
  return ulResult;
}
