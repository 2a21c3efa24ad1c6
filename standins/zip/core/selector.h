// Which members of an archive the names on a command line pick out.
//
// A name that is some member's own name exactly as the listing shows it
// (core/report.h) means that member and no other, even when it holds '*' or
// '?' (a directory member is named with or without its closing '/'); failing
// that, a name that is a member's name exactly as stored means that one. Only a name that is no member's name and holds wildcards is
// a file pattern, matched as DOS matches (dosrules/wildcard.h): without regard to
// case, '\' and '/' alike. A literal name never selects a member whose name
// differs from it, in case or otherwise.
//
// Members are offered one at a time, so an archive's directory can stream
// through without its names being kept.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace standin {

class MemberSelector {
 public:
  explicit MemberSelector(std::vector<std::string> filespecs);

  // Offers one member; each member once, with its own index.
  void Offer(size_t index, std::string_view name);

  // After every member was offered: the indices (in the order offered)
  // that the name at position `filespec` of the list selects.
  const std::vector<size_t>& Chosen(size_t filespec) const;

  size_t size() const { return filespecs_.size(); }
  const std::string& filespec(size_t i) const { return filespecs_[i]; }

 private:
  std::vector<std::string> filespecs_;
  std::unordered_map<std::string, std::vector<size_t>> byName_;  // exact key -> filespecs
  std::vector<size_t> patterns_;                                 // filespecs with wildcards
  std::vector<std::vector<size_t>> shown_, stored_, matched_;
};

}  // namespace standin
