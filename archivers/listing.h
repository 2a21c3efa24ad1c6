// Reading an archiver's listing from the capture file and writing the list
// file, one member name per line followed by "*".
//
// Lines are read whole, however long, into one buffer that is reused from
// line to line, so a listing of any size streams through in constant memory.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "os2.h"

class LineReader {
 public:
  explicit LineReader(std::FILE* file) : pFile(file) {}
  LineReader(const LineReader&) = delete;
  LineReader& operator=(const LineReader&) = delete;

  // Reads the next line. Its line end is not part of Text(); HadLineEnd()
  // tells whether there was one (the last line of a file may lack it). A
  // carriage return before the line end is not part of it either.
  BOOL Next();
  PCSZ Text() const { return pszText; }
  size_t Length() const { return cchText; }
  BOOL HadLineEnd() const { return fLineEnd; }

  // Where the next line begins in the file, and going back there: the file
  // is read ahead in large blocks, so its own position is not the reader's.
  long Tell() const;
  BOOL Seek(long lOffset);

 private:
  BOOL Refill();

  std::FILE* pFile;
  // The line: inside the block, ended in place where its line end was, or
  // gathered in strLine when it runs across blocks. Valid until Next.
  PCSZ pszText = "";
  size_t cchText = 0;
  std::string strLine;
  BOOL fLineEnd = FALSE;
  std::vector<CHAR> achBlock;  // read ahead, from the file's position lBlock
  size_t ichNext = 0;          // the first byte of achBlock not yet taken
  long lBlock = -1;            // -1: nothing read yet
};

// Reads up to and including the first line that holds the marker and
// counts the columns of that rule line. FALSE at the end of the file.
BOOL FindRule(LineReader& reader, PCSZ pszMarker, ULONG& cColumns);

// The number of runs of "-" in a rule line: one per column of the listing.
ULONG CountRuleColumns(PCSZ pszRule);

// The start of the last column of a line whose columns are separated by
// blanks, the last one running to the end of the line and holding blanks of
// its own: skips cColumnsBefore words and the blanks after them. Returns
// nullptr when the line has fewer words than that.
PCSZ SkipColumns(PCSZ pszLine, ULONG cColumnsBefore);

// The text after the last blank of a line, or nullptr when it holds none.
PCSZ AfterLastBlank(PCSZ pszLine);

// Writes one member: the text from pszStart to pszEnd with blanks and tabs
// removed from both ends, then "*" and a line end.
void WriteMemberLine(std::FILE* pList, PCSZ pszStart, PCSZ pszEnd);
