/*
 * Keeps a profile as ordered lists of applications and keys, and converts it to and from text.
 * Escaping on the way out ensures that no name or value can break a line or pass for syntax, so
 * the parser can split on raw characters first and unescape afterwards. The parser salvages what
 * it can and separately reports whether the text was whole. Lookups by key go through an index
 * that is rebuilt on demand and must stay in step with the key list.
 */
#include "profile_text.h"

#include <algorithm>

namespace os2p::prf {
namespace {

constexpr const char* kHeader = "; OS/2 private profile";
constexpr const char* kEnd = ";end";

bool IsControl(unsigned char c) { return c < 0x20 || c == 0x7f; }

// Writes the high four bits first, so a line feed becomes %0A.
void AppendEscaped(std::string& out, unsigned char c) {
  static const char hex[] = "0123456789ABCDEF";
  out += '%';
  out += hex[c >> 4];
  out += hex[c & 15];
}

// special: the characters that must be escaped besides '%' and control characters.
std::string Escape(const std::string& text, const std::string& special, bool guardFirst) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // Only the first character of a key needs this: a line starting with '[' or ';' would be read
    // as an application or a comment. The key [bracket is written %5Bbracket.
    bool first = i == 0 && guardFirst && (c == '[' || c == ';');
    // '%' is escaped itself, so a value that looks escaped comes back unchanged: %41 is written
    // %2541.
    if (c == '%' || IsControl(c) || special.find(static_cast<char>(c)) != std::string::npos || first)
      AppendEscaped(out, c);
    else
      out += static_cast<char>(c);
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  return -1;
}

bool Unescape(const std::string& text, std::string& out) {
  out.clear();
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    unsigned char c = static_cast<unsigned char>(text[i]);
    // The writer escapes control characters, so a raw one means the text was not written by
    // FormatProfile.
    if (IsControl(c)) return false;
    if (c != '%') {
      out += static_cast<char>(c);
      continue;
    }
    // Both digits must lie inside the text; a value ending in %4 is refused.
    if (i + 2 >= text.size()) return false;
    int high = HexDigit(text[i + 1]);
    int low = HexDigit(text[i + 2]);
    if (high < 0 || low < 0) return false;
    out += static_cast<char>(high * 16 + low);
    i += 2;
  }
  return true;
}

}  // namespace

const ProfileApp* ProfileData::FindApp(const std::string& app) const {
  for (const ProfileApp& a : apps)
    if (a.name == app) return &a;
  return nullptr;
}

void ProfileApp::Reindex() const {
  // Equal sizes are taken to mean the index is current. That holds as long as keys change only
  // through SetKey, which extends both, and EraseKey, which clears the index; a key renamed in
  // place would go unnoticed.
  if (keyIndex.size() == keys.size()) return;
  keyIndex.clear();
  for (size_t i = 0; i < keys.size(); ++i) keyIndex.emplace(keys[i].name, i);
}

const ProfileKey* ProfileApp::FindKey(const std::string& key) const {
  Reindex();
  auto it = keyIndex.find(key);
  return it == keyIndex.end() ? nullptr : &keys[it->second];
}

void ProfileApp::SetKey(const std::string& key, const std::string& value) {
  Reindex();
  // One call both looks the key up and reserves its place: keys.size() is where push_back will put
  // a new key. An existing key keeps its position.
  auto [it, added] = keyIndex.emplace(key, keys.size());
  if (added)
    keys.push_back({key, value});
  else
    keys[it->second].value = value;
}

void ProfileApp::EraseKey(const std::string& key) {
  std::erase_if(keys, [&](const ProfileKey& k) { return k.name == key; });
  // The keys behind the erased one have moved down, so the stored positions are wrong and the
  // index is dropped.
  keyIndex.clear();
}

const std::string* ProfileData::Find(const std::string& app, const std::string& key) const {
  const ProfileApp* a = FindApp(app);
  if (!a) return nullptr;
  const ProfileKey* k = a->FindKey(key);
  return k ? &k->value : nullptr;
}

void ProfileData::Set(const std::string& app, const std::string& key, const std::string& value) {
  auto a = std::find_if(apps.begin(), apps.end(), [&](const ProfileApp& x) { return x.name == app; });
  if (a == apps.end()) {
    apps.push_back({app, {}});
    a = apps.end() - 1;
  }
  a->SetKey(key, value);
}

void ProfileData::EraseKey(const std::string& app, const std::string& key) {
  auto a = std::find_if(apps.begin(), apps.end(), [&](const ProfileApp& x) { return x.name == app; });
  if (a == apps.end()) return;
  a->EraseKey(key);
  // An application leaves the list with its last key, so listings do not show empty ones.
  if (a->keys.empty()) apps.erase(a);
}

void ProfileData::EraseApp(const std::string& app) {
  std::erase_if(apps, [&](const ProfileApp& a) { return a.name == app; });
}

std::string FormatProfile(const ProfileData& data) {
  std::string out = kHeader;
  out += '\n';
  for (const ProfileApp& app : data.apps) {
    out += '[' + Escape(app.name, "]", false) + "]\n";
    for (const ProfileKey& key : app.keys)
      out += Escape(key.name, "=", true) + '=' + Escape(key.value, "", false) + '\n';
  }
  out += kEnd;
  out += '\n';
  return out;
}

// Goes on after a bad line so that as much as possible is recovered, and remembers the damage in
// whole. When a key is repeated, the last value wins.
bool ParseProfile(const std::string& text, ProfileData& data) {
  data.apps.clear();
  if (text.empty()) return true;
  bool whole = true;
  bool ended = false;
  std::string app;
  bool inApp = false;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    // Every line is written with a line feed, so a last line without one was cut, even if it reads
    // ";end".
    bool lastLineCut = end == std::string::npos;
    if (lastLineCut) end = text.size();
    std::string line = text.substr(start, end - start);
    start = end + 1;
    if (lastLineCut) whole = false;
    // This is checked before blank lines are skipped, so even a blank line after the end mark
    // counts as damage.
    if (ended) whole = false;  // nothing may follow the end mark
    if (!line.empty() && line.back() == '\r') {
      // A file edited elsewhere with CR LF line ends: readable, but not ours.
      line.pop_back();
      whole = false;
    }
    if (line.empty()) continue;
    if (line[0] == ';') {
      if (line == kEnd) ended = true;
      continue;
    }
    if (line[0] == '[') {
      std::string name;
      if (line.size() < 2 || line.back() != ']' || !Unescape(line.substr(1, line.size() - 2), name)) {
        whole = false;
        inApp = false;  // keys of an unreadable application are not guessed at
        continue;
      }
      app = name;
      inApp = true;
      continue;
    }
    // The first '=' is the separator, since a key's own '=' is written %3D. The line Equals=a=b=c
    // gives the value a=b=c.
    size_t eq = line.find('=');
    std::string key, value;
    if (!inApp || eq == std::string::npos || !Unescape(line.substr(0, eq), key) ||
        !Unescape(line.substr(eq + 1), value)) {
      whole = false;
      continue;
    }
    // A key given twice was not written here; the value given first would be lost.
    if (data.Find(app, key)) whole = false;
    data.Set(app, key, value);
  }
  return whole && ended;
}

}  // namespace os2p::prf
