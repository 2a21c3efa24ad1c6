#include "memberpath.h"

namespace standin {
namespace {

bool IsSeparator(char c) { return c == '/' || c == '\\'; }

bool HasDrive(std::string_view name) {
  return name.size() >= 2 && name[1] == ':' &&
         ((name[0] >= 'A' && name[0] <= 'Z') || (name[0] >= 'a' && name[0] <= 'z'));
}

}  // namespace

bool SplitMemberName(std::string_view name, std::vector<std::string>& parts, std::string& why) {
  parts.clear();
  if (name.empty()) {
    why = "empty name";
    return false;
  }
  if (IsSeparator(name[0]) || HasDrive(name)) {
    why = "absolute path";
    return false;
  }
  size_t pos = 0;
  while (pos <= name.size()) {
    size_t end = pos;
    while (end < name.size() && !IsSeparator(name[end])) ++end;
    std::string_view part = name.substr(pos, end - pos);
    if (part == "..") {
      why = "path leads out with \"..\"";
      parts.clear();
      return false;
    }
    if (!part.empty() && part != ".") parts.emplace_back(part);
    pos = end + 1;
  }
  if (parts.empty()) {
    why = "empty name";
    return false;
  }
  return true;
}

bool IsContainedLinkTarget(std::string_view target) {
  std::vector<std::string> parts;
  std::string why;
  return target.find('\0') == std::string_view::npos && SplitMemberName(target, parts, why);
}

}  // namespace standin
