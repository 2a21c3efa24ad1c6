/* VORNIX: runs a DOS archiver with its standard output sent into a capture
   file, and ends with the archiver's exit code.

     VORNIX <archiver> [options] file [files] <capture_file>            */
#include "vxcore.h"
#include "vxdos.h"

#define NOT_FOUND 0xFFFFu

static void WriteLine(const char *label, const char *text)
{
  DosWriteOut(label);
  DosWriteOut(text);
  DosWriteOut("\r\n");
}

static void Usage(void)
{
  DosWriteOut("VORNIX Cratewise DOS support program\r\n");
  DosWriteOut("Usage:\r\n");
  DosWriteOut("VORNIX <archiver> [options] file [files] <capture_file>\r\n");
}

/* The archiver's output goes to the capture file through handle 1; each
   step that fails leaves the output on the screen instead. */
static unsigned RunRedirected(const char *full, const char *params,
                              const char *capture)
{
  int file, saved = -1;
  unsigned status;

  if (capture[0]) {
    file = DosCreate(capture);
    if (file != -1) {
      saved = DosDup(1);
      if (saved != -1 && DosForceDup(file, 1) == -1) {
        DosClose(saved);
        saved = -1;
      }
      DosClose(file);
    }
  }
  status = DosExecWait(full, params);
  if (saved != -1) {
    DosForceDup(saved, 1);
    DosClose(saved);
  }
  return status;
}

/* A batch archiver runs under the command processor.  Its output is sent
   into the capture file through handle 1, as for any other archiver: a
   command processor asked to redirect by itself (" >capture" in its tail)
   is not relied on, since DOSBox's leaves the capture file empty then. */
static unsigned RunBatch(const char *full, const char *params,
                         const char *capture)
{
  char comspec[VX_CUT + 1], tail[VX_TAILMAX + 1];

  if (!DosGetEnv("COMSPEC", comspec, sizeof comspec)) comspec[0] = 0;
  VxBatchTail(full, params, tail);
  return RunRedirected(comspec, tail, capture);
}

static unsigned Run(VXARGS *args)
{
  char found[VX_CUT + 1], full[VX_CUT + 1];
  unsigned status;

  args->szPgmName[VX_CUT] = 0;
  args->szCmdLine[VX_CUT] = 0;
  args->szCapture[VX_CUT] = 0;

  if (!VxLocate(args->szPgmName, found)) return NOT_FOUND;
  VxFullPath(found, full);

  DosGiveVectors();
  if (VxIsBatch(full))
    status = RunBatch(full, args->szCmdLine, args->szCapture);
  else
    status = RunRedirected(full, args->szCmdLine, args->szCapture);
  DosTakeVectors();
  return status;
}

int main(void)
{
  static char tail[128];
  static VXARGS args;
  unsigned status;

  DosCommandTail(tail);
  VxSplitWords(tail, &args);
  if (args.cWords < 4) {
    Usage();
    return 0;
  }
  WriteLine("PgmName = ", args.szPgmName);
  WriteLine("CmdLine = ", args.szCmdLine);
  WriteLine("Capture = ", args.szCapture);

  status = Run(&args);
  return status != 0 ? (int)(status & 0xFF) : 0;
}
