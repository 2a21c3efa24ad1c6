// Whole-file reads and crash-safe whole-file writes.
#pragma once

#include <string>

namespace os2p::prf {

// Reads a regular file whole. False when it is missing, not a file or unreadable.
bool ReadWholeFile(const std::string& path, std::string& bytes);

// Writes bytes to a new file beside path, flushes it to disk and renames it
// over path, so path holds either its old or its new contents, never a part.
bool ReplaceFileAtomically(const std::string& path, const std::string& bytes);

// Writes bytes to path only if no file of that name exists yet.
bool WriteNewFile(const std::string& path, const std::string& bytes);

}  // namespace os2p::prf
