// The names ZIP knows members by, for members selected by the names UNZIP
// lists. Here UNZIP shows a name stored in a DOS code page converted to this
// system's characters (some of them as ASCII, several as one), and a name
// with a Unicode field as that Unicode, while ZIP matches the bytes stored
// (and a name flagged as Unicode only in its own escaped "#U00e9" form). So
// the listed name of such a member names nothing for ZIP's delete. Both
// programs show the members in the order of the archive's directory: the
// n-th name of one listing is the n-th member of the other.
#pragma once

#include <cstdio>
#include <string>
#include <unordered_map>
#include <vector>

#include "launch.h"
#include "os2.h"

// The member names of "zip -sf" in the capture, in their order: the lines
// after "Archive contains:" that begin with two blanks, up to "Total".
std::vector<std::string> ReadZipShownNames(std::FILE* pCapture);

// UNZIP's listed names paired with ZIP's names of the same members, the two
// listings given in the same order. They pair up only when they have as many
// names and every two names in ASCII alone are the same; otherwise no name is
// found.
enum ZipNameFound { NAME_UNKNOWN, NAME_FOUND, NAME_SEVERAL };
class ListedZipNames {
 public:
  ListedZipNames(const std::vector<std::string>& listed, const std::vector<std::string>& zipNames);
  // ZIP's name for the member listed as strListed: NAME_SEVERAL when more
  // than one member is listed so.
  ZipNameFound Find(const std::string& strListed, std::string& strZipName) const;

 private:
  struct Entry {
    size_t iMember;
    size_t cMembers;
  };
  std::unordered_map<std::string, Entry> byListed;
  std::vector<std::string> zipNames;
};

// The name a word of a member list spells, as InfoZip_LiteralName writes
// names (brackets around one character, a backslash before one): FALSE when
// the word is a pattern of other members.
BOOL SpelledMemberName(const std::string& strWord, std::string& strName);

// The member list of a delete with each member name replaced by ZIP's own
// name for that member, learnt from ZIP's listing and UNZIP's when both run
// through the command processor and a name is not stored in ASCII alone. A
// name listed for more than one member is left out, with a box naming it.
// FALSE when nothing is left to delete.
BOOL InfoZip_NamesForDelete(PSZ pszArchive, const Archiver& zipper, const Archiver& unzipper,
                            std::string& strFiles);
