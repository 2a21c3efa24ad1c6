/*
 * Turns a member name into path components that stay below a target directory, and judges link
 * targets by the same rules. A name first passes the check for an absolute path, then a split with
 * '\' as separator that decides whether it climbs, and only then takes the split the caller asked
 * for. With pRemoved, unwanted parts are cut away; without it they make the call fail.
 */
#include "memberpath.h"

#include <algorithm>

namespace standin {
namespace {

bool HasDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

// Doubled and trailing separators give empty parts, which are dropped: "a//./b/" yields a and b.
void Split(std::string_view name, bool backslashSeparates, std::vector<std::string>& parts) {
  parts.clear();
  size_t pos = 0;
  while (pos <= name.size()) {
    size_t end = pos;
    while (end < name.size() && name[end] != '/' && !(backslashSeparates && name[end] == '\\')) ++end;
    std::string_view part = name.substr(pos, end - pos);
    if (!part.empty() && part != ".") parts.emplace_back(part);
    pos = end + 1;
  }
}

bool Climbs(const std::vector<std::string>& parts) {
  for (const std::string& part : parts)
    if (part == "..") return true;
  return false;
}

}  // namespace

bool SplitMemberName(std::string_view name, std::vector<std::string>& parts, std::string& why,
                     Backslash backslash, std::string* pRemoved) {
  parts.clear();
  if (pRemoved) pRemoved->clear();
  if (name.empty()) {
    why = "empty name";
    return false;
  }
  std::string removed;
  if (name[0] == '/' || name[0] == '\\' || HasDrive(name)) {
    if (!pRemoved) {
      why = "absolute path";
      return false;
    }
    // The drive goes first, so that the separator behind it is exposed: "C:\x" becomes "\x", then
    // "x".
    if (HasDrive(name)) name.remove_prefix(2);
    while (!name.empty() && (name[0] == '/' || name[0] == '\\')) name.remove_prefix(1);
    removed = "its absolute path";
  }
  std::vector<std::string> dosParts;
  Split(name, true, dosParts);
  bool climbs = Climbs(dosParts);
  if (climbs && !pRemoved) {
    why = "path leads out with \"..\"";
    return false;
  }
  if (climbs) {
    dosParts.erase(std::remove(dosParts.begin(), dosParts.end(), ".."), dosParts.end());
    removed += removed.empty() ? "its \"..\" parts" : " and its \"..\" parts";
  }
  // A climbing name keeps the '\' split even under PartOfName: "a\..\b" becomes a and b, while
  // "a\b" stays one component.
  if (backslash == Backslash::Separator || climbs)
    parts = std::move(dosParts);
  else
    Split(name, false, parts);
  // Names such as "/", "." or ".." have nothing left here.
  if (parts.empty()) {
    why = "empty name";
    return false;
  }
  if (pRemoved) *pRemoved = removed;
  return true;
}

bool IsContainedLinkTarget(std::string_view target) {
  std::vector<std::string> parts;
  std::string why;
  // Without pRemoved, an absolute or climbing target is refused rather than altered.
  return target.find('\0') == std::string_view::npos &&
         SplitMemberName(target, parts, why, Backslash::Separator);
}

}  // namespace standin
