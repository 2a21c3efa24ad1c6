// Deleting members. Every file pattern must match a member, or nothing is
// deleted at all. The directory streams through twice, once to choose and
// once to copy what stays, so memory holds no more than the chosen names.
#include <cstdio>
#include <unistd.h>
#include <vector>

#include "../core/report.h"
#include "../core/selector.h"
#include "../core/zipformat.h"
#include "../core/zipwriter.h"
#include "zipper.h"
#include "hostlookup.h"

namespace standin {

// Chooses on a first pass over the directory and copies the survivors on a second; a failed check
// or unmatched pattern returns before the writer is begun.
int DeleteFromArchive(const std::string& archive, const std::vector<std::string>& filespecs) {
  if (filespecs.empty()) {
    Say("no members named to delete");
    return kExitBadCommand;
  }
  std::string path = dosrules::LookUpHostPath(archive);
  if (access(path.c_str(), F_OK) != 0) {
    Say("cannot find archive " + Printable(archive));
    return kExitBadArchive;
  }
  ZipReader reader;
  if (!reader.Open(path)) {
    Say("cannot open " + Printable(archive) + ": " + reader.error());
    return kExitBadArchive;
  }
  if (reader.leadingBytes() > 0) {
    Say("cannot open " + Printable(archive) + ": data stands before the archive; it cannot be changed");
    return kExitBadArchive;
  }

  MemberSelector selector(filespecs);
  CentralEntry entry;
  // The running count must equal entry.index, because doomed is filled by the one and read by the
  // other.
  uint64_t count = 0;
  while (reader.Next(entry)) selector.Offer(count++, entry.name);
  // Next also returns false on damage, so the error text tells that from a normal end.
  if (!reader.error().empty()) {
    Say("cannot open " + Printable(archive) + ": " + reader.error());
    return kExitBadArchive;
  }
  // One flag per member, so a member matched by several patterns is still dropped once.
  std::vector<bool> doomed(count, false);
  for (size_t f = 0; f < selector.size(); ++f) {
    const std::vector<size_t>& chosen = selector.Chosen(f);
    if (chosen.empty()) {
      Say("no member matches " + Printable(selector.filespec(f)) + "; nothing was deleted");
      return kExitBadCommand;
    }
    for (size_t i : chosen) doomed[i] = true;
  }

  ArchiveWriter writer;
  std::string why;
  std::vector<std::string> gone;
  // When Begin fails, ok skips both the copying and Finish, and why keeps the reason for the
  // message below.
  bool ok = writer.Begin(path, why);
  writer.SetComment(reader.comment());
  reader.Rewind();
  uint64_t spanEnd = 0;
  while (ok && reader.NextWithSpan(entry, spanEnd)) {
    if (doomed[entry.index])
      gone.push_back(entry.name);
    else
      ok = writer.CopyMember(reader, entry, spanEnd, why);
  }
  // A read error ends the loop just as the end of the directory does; unchecked, Finish would
  // complete an archive lacking the remaining members.
  if (ok && !reader.error().empty()) {
    why = reader.error();
    ok = false;
  }
  ok = ok && writer.Finish(why);
  if (!ok) {
    Say("cannot write " + Printable(archive) + ": " + why + "; the archive was not changed");
    return kExitWriteFailed;
  }
  // Names are held back until Finish has succeeded, so no deletion is reported for an archive that
  // was not changed.
  for (const std::string& name : gone) std::printf("  deleting: %s\n", Printable(name).c_str());
  std::fflush(stdout);
  return kExitOk;
}

}  // namespace standin
