// Opening ZIP archives with libzip, for the compression methods that the
// stand-ins' own reader (zipformat.h) does not decode, and flushing files.
#pragma once

#include <string>
#include <zip.h>

namespace standin {

struct OpenedArchive {
  zip_t* zip = nullptr;      // null when the archive could not be opened
  std::string path;          // the file opened (its case as on the disk)
  std::string error;         // why not, for the one-line message
  bool missing = false;      // the file does not exist
  bool shifted = false;      // data stood before the archive; opened read-only around it
};

// Opens an existing archive for reading. Archives with data in front of
// them whose offsets were never adjusted (a stub glued on) are read too.
OpenedArchive OpenForReading(const std::string& path);


// The text of a libzip error code.
std::string ZipErrorText(int code);


// Flushes a file and its directory to the disk, so that what follows (such
// as deleting the sources of a move) never outruns the archive itself.
bool SyncFileAndDirectory(const std::string& path);


}  // namespace standin
