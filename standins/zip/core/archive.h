// Opening and safely replacing ZIP archives on top of libzip.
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

// Opens an archive to change it, creating it when `create` is set and the
// file does not exist or is empty. libzip writes the result to a new file beside the old
// one and renames it over the old at zip_close, so the archive on disk is
// either the old one or the complete new one.
OpenedArchive OpenForChange(const std::string& path, bool create);

// The text of a libzip error code.
std::string ZipErrorText(int code);

// Writes an archive with no members (just the end record) over `path`,
// through a new file and a rename, as libzip would rather delete the file.
bool WriteEmptyArchive(const std::string& path, std::string& error);

// Flushes a file and its directory to the disk, so that what follows (such
// as deleting the sources of a move) never outruns the archive itself.
bool SyncFileAndDirectory(const std::string& path);

// The name of a member as libzip shows it (UTF-8, old names converted from
// the DOS code page).
std::string MemberName(zip_t* zip, zip_uint64_t index);

}  // namespace standin
