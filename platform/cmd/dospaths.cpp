#include "dospaths.h"

#include <cctype>

#include "hostfs.h"

namespace os2p::cmd {

bool LooksLikeDosPath(const std::string& word) {
  if (word.size() < 2 || word[1] != ':' || !std::isalpha((unsigned char)word[0])) return false;
  char letter = char(std::toupper((unsigned char)word[0]));
  for (const auto& drive : os2p::fs::Drives())
    if (drive.letter == letter) return true;
  return false;
}

std::string HostWord(const std::string& word, bool forWrite) {
  if (!LooksLikeDosPath(word)) return word;
  std::string host;
  APIRET rc = os2p::fs::ToHostPath(word.c_str(), host, forWrite);
  // A missing directory on the way still has a host spelling; the program
  // then reports it in its own words.
  if (rc != NO_ERROR && rc != ERROR_PATH_NOT_FOUND) return word;
  bool wantsSlash = word.back() == '\\' || word.back() == '/';
  if (wantsSlash && (host.empty() || host.back() != '/')) host += '/';
  return host;
}

}  // namespace os2p::cmd
