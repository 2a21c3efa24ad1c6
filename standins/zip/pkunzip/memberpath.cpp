#include "memberpath.h"

namespace standin {
namespace {

bool HasDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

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
                     Backslash backslash) {
  parts.clear();
  if (name.empty()) {
    why = "empty name";
    return false;
  }
  if (name[0] == '/' || name[0] == '\\' || HasDrive(name)) {
    why = "absolute path";
    return false;
  }
  std::vector<std::string> dosParts;
  Split(name, true, dosParts);
  if (Climbs(dosParts)) {
    why = "path leads out with \"..\"";
    return false;
  }
  if (backslash == Backslash::Separator)
    parts = std::move(dosParts);
  else
    Split(name, false, parts);
  if (parts.empty()) {
    why = "empty name";
    return false;
  }
  return true;
}

bool IsContainedLinkTarget(std::string_view target) {
  std::vector<std::string> parts;
  std::string why;
  return target.find('\0') == std::string_view::npos &&
         SplitMemberName(target, parts, why, Backslash::Separator);
}

}  // namespace standin
