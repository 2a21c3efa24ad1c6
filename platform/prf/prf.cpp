// Prf*: handles onto shared in-memory profiles that write through to disk.
#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "atomic_file.h"
#include "hostfs.h"
#include "os2prf.h"
#include "profile_text.h"

namespace os2p::prf {
namespace {

struct Profile {
  std::string readPath;   // where the profile was read from
  std::string writePath;  // where writes land (differs on the program drive's overlay)
  ProfileData data;
  bool damaged = false;        // the file at writePath was not whole when read
  std::string damagedBytes;    // its bytes, kept until they are safe in a copy
};

// The mutex guards everything in here and the profiles reached through it. The handles own the
// profiles, while byPath only refers to them, so a profile leaves memory when its last handle is
// closed.
struct Registry {
  std::mutex mutex;
  HINI nextHandle = 0x50000001;
  std::map<HINI, std::shared_ptr<Profile>> handles;
  std::map<std::string, std::weak_ptr<Profile>> byPath;
};

Registry& TheRegistry() {
  static Registry registry;
  return registry;
}

std::shared_ptr<Profile> Lookup(Registry& registry, HINI hini) {
  auto it = registry.handles.find(hini);
  return it == registry.handles.end() ? nullptr : it->second;
}

// lstat does not follow links, so a dangling symbolic link counts as existing and Load fails on
// reading it instead of creating a profile there.
bool Exists(const std::string& path) {
  struct stat st;
  return lstat(path.c_str(), &st) == 0;
}

// Reads readPath if it exists; otherwise makes an empty profile at writePath and reads that back.
// Returns null when the file can be neither made nor read. Damage alone is no failure: what could
// be parsed is served and the flag is set.
std::shared_ptr<Profile> Load(const std::string& readPath, const std::string& writePath) {
  auto profile = std::make_shared<Profile>();
  profile->readPath = readPath;
  profile->writePath = writePath;
  if (!Exists(readPath)) {
    profile->readPath = writePath;
    // Failing to create is fatal only if nothing is there: a file that already holds the name,
    // perhaps made by another process since the check, is read by the next line.
    if (!WriteNewFile(writePath, FormatProfile(profile->data)) && !Exists(writePath)) return nullptr;
    if (Exists(writePath) && !ReadWholeFile(writePath, profile->damagedBytes)) return nullptr;
    profile->damaged = !ParseProfile(profile->damagedBytes, profile->data);
  } else {
    if (!ReadWholeFile(readPath, profile->damagedBytes)) return nullptr;
    profile->damaged = !ParseProfile(profile->damagedBytes, profile->data);
  }
  // A damaged file elsewhere (the installed side of the program drive) is
  // never overwritten, so nothing of it needs keeping.
  if (!profile->damaged || profile->readPath != profile->writePath) {
    profile->damaged = false;
    profile->damagedBytes.clear();
  }
  return profile;
}

// Puts the damaged file's bytes into a copy that no write touches again.
bool KeepDamagedCopy(Profile& profile) {
  std::string base = profile.writePath + ".damaged";
  for (int n = 0; n < 100; ++n) {
    std::string name = n == 0 ? base : base + "." + std::to_string(n);
    if (WriteNewFile(name, profile.damagedBytes)) {
      profile.damaged = false;
      profile.damagedBytes.clear();
      return true;
    }
    if (!Exists(name)) return false;  // not taken, yet not writable
  }
  return false;
}

// Disk goes first and memory second: data takes the change only once the new file is in place, so
// a failed write leaves readers with the old values.
bool Store(Profile& profile, const ProfileData& changed) {
  // A profile given the read-only attribute keeps what it holds.
  if (os2p::fs::IsReadOnlyFile(profile.writePath)) return false;
  // This must come before the replacement, which would otherwise destroy the only copy of the
  // damaged bytes.
  if (profile.damaged && !KeepDamagedCopy(profile)) return false;
  if (!ReplaceFileAtomically(profile.writePath, FormatProfile(changed))) return false;
  profile.data = changed;
  // The replaced file was written from the full contents, so from here on writePath alone holds
  // the profile.
  profile.readPath = profile.writePath;
  return true;
}

// Copies a NUL-separated list or a string into the caller's buffer, never past it.
ULONG CopyOut(const std::string& bytes, PVOID buffer, ULONG size, bool isList) {
  if (!buffer || size == 0) return 0;
  char* out = static_cast<char*>(buffer);
  if (isList) {
    // A list that does not fit keeps the whole names that do, still closed
    // by its extra NUL, so a reader walking it stops inside the buffer.
    size_t keep = bytes.size();
    // A name is kept if it, its NUL and the closing NUL all fit. For the names OpenDir and
    // ExtractDir in 10 bytes, the first NUL is at 7 and 7 + 2 fits, the second is at 18 and does
    // not; 8 bytes are copied, the closing NUL follows and 9 is returned.
    if (keep > size) {
      keep = 0;
      for (size_t end; (end = bytes.find('\0', keep)) != std::string::npos && end + 2 <= size;)
        keep = end + 1;
    }
    std::memcpy(out, bytes.data(), keep);
    // A list that fits already ends in its extra NUL; only a cut one needs it added, and the loop
    // has left room for it.
    if (keep < bytes.size()) out[keep++] = 0;
    return static_cast<ULONG>(keep);
  }
  // One byte is held back for the NUL, which the returned count includes: 11 characters into 8
  // bytes give 7 characters and a result of 8.
  ULONG n = static_cast<ULONG>(std::min<size_t>(bytes.size(), size - 1));
  std::memcpy(out, bytes.data(), n);
  out[n] = 0;
  return n + 1;
}

}  // namespace
}  // namespace os2p::prf

using namespace os2p::prf;

HINI APIENTRY PrfOpenProfile(HAB, PCSZ pszFileName) {
  if (!pszFileName || !*pszFileName) return 0;
  std::string readPath, writePath;
  if (os2p::fs::ToHostPath(pszFileName, readPath, false) != NO_ERROR) return 0;
  if (os2p::fs::ToHostPath(pszFileName, writePath, true) != NO_ERROR) return 0;
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  // Profiles are shared by writePath, so handles onto the same file see each other's writes at
  // once. Looking the path up this way inserts an empty entry, which is why a failed load erases
  // it.
  std::shared_ptr<Profile> profile = registry.byPath[writePath].lock();
  if (!profile) {
    profile = Load(readPath, writePath);
    if (!profile) {
      registry.byPath.erase(writePath);
      return 0;
    }
    registry.byPath[writePath] = profile;
  }
  HINI handle = registry.nextHandle++;
  registry.handles[handle] = profile;
  return handle;
}

BOOL APIENTRY PrfCloseProfile(HINI hini) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  auto it = registry.handles.find(hini);
  if (it == registry.handles.end()) return FALSE;
  // Copied out first, because erasing the handle may destroy the profile that holds the string.
  std::string path = it->second->writePath;
  registry.handles.erase(it);
  auto byPath = registry.byPath.find(path);
  // The path entry goes only if that was the last handle; otherwise the next open must still find
  // the shared profile.
  if (byPath != registry.byPath.end() && byPath->second.expired()) registry.byPath.erase(byPath);
  return TRUE;
}

// A null application lists the application names, a null key lists the keys of one application,
// and otherwise one value is returned. An unknown handle reads as an empty profile, so the caller
// gets the default.
ULONG APIENTRY PrfQueryProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszDefault,
                                     PVOID pBuffer, ULONG cchBufferMax) {
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::shared_ptr<Profile> profile = Lookup(registry, hini);
  ProfileData empty;
  const ProfileData& data = profile ? profile->data : empty;
  if (!pszApp || !pszKey) {
    std::string list;
    if (!pszApp) {
      for (const ProfileApp& app : data.apps) list += app.name + '\0';
    } else if (const ProfileApp* app = data.FindApp(pszApp)) {
      for (const ProfileKey& key : app->keys) list += key.name + '\0';
    }
    if (list.empty()) {
      if (!pszDefault) return 0;
      return CopyOut(pszDefault, pBuffer, cchBufferMax, false);
    }
    // Each name brought its own NUL; this one closes the list, so keys k1 and k2 take 7 bytes.
    list += '\0';
    return CopyOut(list, pBuffer, cchBufferMax, true);
  }
  if (const std::string* value = data.Find(pszApp, pszKey))
    return CopyOut(*value, pBuffer, cchBufferMax, false);
  if (!pszDefault) {
    // With neither value nor default, the buffer is still made an empty string, so the caller does
    // not read its old contents.
    if (pBuffer && cchBufferMax) static_cast<char*>(pBuffer)[0] = 0;
    return 0;
  }
  return CopyOut(pszDefault, pBuffer, cchBufferMax, false);
}

// Copies the value under the lock and parses the copy outside it. The default is for absent keys
// only: a stored value without leading digits gives 0.
LONG APIENTRY PrfQueryProfileInt(HINI hini, PCSZ pszApp, PCSZ pszKey, LONG sDefault) {
  if (!pszApp || !pszKey) return sDefault;
  std::string value;
  {
    Registry& registry = TheRegistry();
    std::lock_guard lock(registry.mutex);
    std::shared_ptr<Profile> profile = Lookup(registry, hini);
    const std::string* stored = profile ? profile->data.Find(pszApp, pszKey) : nullptr;
    if (!stored) return sDefault;
    value = *stored;
  }
  size_t i = 0;
  while (i < value.size() && (value[i] == ' ' || value[i] == '\t')) ++i;
  bool negative = false;
  if (i < value.size() && (value[i] == '-' || value[i] == '+')) negative = value[i++] == '-';
  long long number = 0;
  for (; i < value.size() && value[i] >= '0' && value[i] <= '9'; ++i) {
    number = number * 10 + (value[i] - '0');
    // Clamping after each digit keeps long numbers from overflowing. The limit is one above
    // INT32_MAX so that -2147483648 can be reached; a positive number is brought down to INT32_MAX
    // below.
    if (number > static_cast<long long>(INT32_MAX) + 1) number = static_cast<long long>(INT32_MAX) + 1;
  }
  if (negative) number = -number;
  if (number > INT32_MAX) number = INT32_MAX;
  return static_cast<LONG>(number);
}

// A null key deletes the application and null data deletes one key. The lock is held from the copy
// to the end of Store, so a second writer starts from the first one's finished change and neither
// is lost.
BOOL APIENTRY PrfWriteProfileString(HINI hini, PCSZ pszApp, PCSZ pszKey, PCSZ pszData) {
  if (!pszApp) return FALSE;
  Registry& registry = TheRegistry();
  std::lock_guard lock(registry.mutex);
  std::shared_ptr<Profile> profile = Lookup(registry, hini);
  if (!profile) return FALSE;
  // The change is made on a copy, so a refused or failed Store has nothing to undo.
  ProfileData changed = profile->data;
  if (!pszKey) changed.EraseApp(pszApp);
  else if (!pszData) changed.EraseKey(pszApp, pszKey);
  else changed.Set(pszApp, pszKey, pszData);
  return Store(*profile, changed) ? TRUE : FALSE;
}
