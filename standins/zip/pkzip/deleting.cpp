// Deleting members. Every file pattern must match a member, or nothing is
// deleted at all.
#include <cstdio>
#include <vector>

#include "../core/archive.h"
#include "../core/selector.h"
#include "../core/report.h"
#include "zipper.h"

namespace standin {
int DeleteFromArchive(const std::string& archive, const std::vector<std::string>& filespecs) {
  if (filespecs.empty()) {
    Say("no members named to delete");
    return kExitBadCommand;
  }
  OpenedArchive opened = OpenForChange(archive, false);
  if (!opened.zip) {
    Say((opened.missing ? "cannot find archive " : "cannot open ") + Printable(archive) + ": " +
        opened.error);
    return kExitBadArchive;
  }
  zip_t* zip = opened.zip;
  zip_int64_t count = zip_get_num_entries(zip, 0);
  std::vector<std::string> names(static_cast<size_t>(count));
  for (zip_int64_t i = 0; i < count; ++i) names[static_cast<size_t>(i)] = MemberName(zip, static_cast<zip_uint64_t>(i));

  std::vector<bool> doomed(names.size(), false);
  MemberSelector selector(filespecs);
  for (size_t i = 0; i < names.size(); ++i) selector.Offer(i, names[i]);
  for (size_t f = 0; f < selector.size(); ++f) {
    const std::vector<size_t>& chosen = selector.Chosen(f);
    for (size_t i : chosen) doomed[i] = true;
    if (chosen.empty()) {
      Say("no member matches " + Printable(selector.filespec(f)) + "; nothing was deleted");
      zip_discard(zip);
      return kExitBadCommand;
    }
  }
  size_t left = names.size();
  for (size_t i = 0; i < names.size(); ++i) {
    if (!doomed[i]) continue;
    zip_delete(zip, i);
    --left;
  }

  bool ok;
  std::string error;
  if (left == 0) {
    // libzip would remove the file; an archive stays an archive, empty.
    zip_discard(zip);
    ok = WriteEmptyArchive(opened.path, error);
  } else {
    ok = zip_close(zip) == 0;
    if (!ok) {
      error = zip_strerror(zip);
      zip_discard(zip);
    }
  }
  if (!ok) {
    Say("cannot write " + Printable(archive) + ": " + error + "; the archive was not changed");
    return kExitWriteFailed;
  }
  for (size_t i = 0; i < names.size(); ++i)
    if (doomed[i]) std::printf("  deleting: %s\n", Printable(names[i]).c_str());
  std::fflush(stdout);
  return kExitOk;
}

}  // namespace standin
