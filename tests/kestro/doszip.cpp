/*
 * Builds the archive in a libzip memory buffer, then reads the finished bytes back out; failure to
 * open or close gives an empty string.
 */
#include "doszip.h"

#include <zip.h>

#include <cstdlib>
#include <cstring>

namespace kestro_test {

std::string MakeDosZip(const std::vector<std::pair<std::string, std::string>>& members) {
  zip_source_t* archive = zip_source_buffer_create(nullptr, 0, 0, nullptr);
  zip_t* za = archive ? zip_open_from_source(archive, ZIP_TRUNCATE, nullptr) : nullptr;
  if (!za) return {};
  // zip_close drops one reference to the source; this second one keeps the buffer readable
  // afterwards.
  zip_source_keep(archive);
  for (const auto& [name, content] : members) {
    // Not copied: the caller's strings are read only in zip_close, so they must last until then.
    zip_source_t* src = zip_source_buffer(za, content.data(), content.size(), 0);
    zip_int64_t index = zip_file_add(za, name.c_str(), src, ZIP_FL_ENC_CP437);
    if (index < 0) {
      zip_source_free(src);
      continue;
    }
    // Without this libzip records Unix as the host system.
    zip_file_set_external_attributes(za, (zip_uint64_t)index, 0, ZIP_OPSYS_DOS, 0);
  }
  std::string bytes;
  if (zip_close(za) == 0 && zip_source_open(archive) == 0) {
    char buffer[4096];
    zip_int64_t n;
    while ((n = zip_source_read(archive, buffer, sizeof buffer)) > 0) bytes.append(buffer, (size_t)n);
    zip_source_close(archive);
  }
  zip_source_free(archive);
  return bytes;
}

}  // namespace kestro_test
