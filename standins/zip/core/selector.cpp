/*
 * Indexes the command-line names by exact key and checks each offered member against that index
 * and against the wildcard patterns. Offer records a member under each kind of match it makes, and
 * Chosen returns the strongest kind that has any entries, so an answer taken before the last Offer
 * may still change.
 */
#include "selector.h"

#include "wildcard.h"
#include "report.h"

namespace standin {
namespace {

std::string_view WithoutClosingSlash(std::string_view name) {
  if (name.size() > 1 && name.back() == '/') name.remove_suffix(1);
  return name;
}

}  // namespace

// Members are initialized in declaration order: the sizes are read from filespecs_ after the move
// has filled it, so it must stay declared first.
MemberSelector::MemberSelector(std::vector<std::string> filespecs)
    : filespecs_(std::move(filespecs)),
      shown_(filespecs_.size()),
      stored_(filespecs_.size()),
      matched_(filespecs_.size()) {
  for (size_t i = 0; i < filespecs_.size(); ++i) {
    byName_[std::string(WithoutClosingSlash(filespecs_[i]))].push_back(i);
    if (dosrules::HasWildcards(filespecs_[i])) patterns_.push_back(i);
  }
}

void MemberSelector::Offer(size_t index, std::string_view name) {
  auto exactly = [&](std::string_view key, std::vector<std::vector<size_t>>& into) {
    auto it = byName_.find(std::string(WithoutClosingSlash(key)));
    if (it == byName_.end()) return;
    for (size_t f : it->second) into[f].push_back(index);
  };
  std::string shown = Printable(name);
  exactly(shown, shown_);
  if (shown != name) exactly(name, stored_);
  for (size_t f : patterns_)
    if (dosrules::WildcardMatch(filespecs_[f], name)) matched_[f].push_back(index);
}

const std::vector<size_t>& MemberSelector::Chosen(size_t filespec) const {
  if (!shown_[filespec].empty()) return shown_[filespec];
  if (!stored_[filespec].empty()) return stored_[filespec];
  return matched_[filespec];
}

}  // namespace standin
