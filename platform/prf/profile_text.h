// A profile's contents and their text form on disk.
//
//   ; OS/2 private profile
//   [Kestro]
//   OpenDir=C:\DOWNLOAD
//   ;end
//
// One "[application]" line opens each application, one "key=value" line per
// key follows. In names and values, '%', control characters and DEL are
// written %XX (two hex digits); so are ']' in an application name, '=' in a
// key and a key's leading '[' or ';'. Everything else is kept as it is, so a
// value's blanks survive. The closing ";end" line tells a whole file from a
// cut one.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

namespace os2p::prf {

struct ProfileKey {
  std::string name;
  std::string value;
};

struct ProfileApp {
  std::string name;
  std::vector<ProfileKey> keys;  // in the order they were first written

  const ProfileKey* FindKey(const std::string& key) const;
  void SetKey(const std::string& key, const std::string& value);
  void EraseKey(const std::string& key);

  // Key name -> its place in keys, so that loading and writing stay linear
  // in the number of keys; not part of the contents, rebuilt whenever it
  // does not cover keys.
  mutable std::unordered_map<std::string, size_t> keyIndex{};
  void Reindex() const;
};

struct ProfileData {
  std::vector<ProfileApp> apps;

  const std::string* Find(const std::string& app, const std::string& key) const;
  const ProfileApp* FindApp(const std::string& app) const;
  void Set(const std::string& app, const std::string& key, const std::string& value);
  void EraseKey(const std::string& app, const std::string& key);
  void EraseApp(const std::string& app);
};

std::string FormatProfile(const ProfileData& data);

// Reads the text form into data, skipping what it cannot read. Returns true
// only when the text is a whole, well-formed profile (an empty text is one).
bool ParseProfile(const std::string& text, ProfileData& data);

}  // namespace os2p::prf
