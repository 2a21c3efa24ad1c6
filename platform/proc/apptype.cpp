// DosQueryAppType: the kind of program a file holds, read from its header.
// An MZ image whose header does not lead on to a newer header (NE, LE, LX,
// PE) is a DOS program, and so is a .COM image; host ELF programs and "#!"
// scripts are programs for a window.
#include <sys/stat.h>

#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>

#include "hostfs.h"
#include "os2.h"
#include "program_lookup.h"

namespace {

constexpr size_t kMzHeaderSize = 0x40;

uint16_t Word(const unsigned char* p) { return uint16_t(p[0] | (p[1] << 8)); }
uint32_t Dword(const unsigned char* p) { return uint32_t(Word(p)) | (uint32_t(Word(p + 2)) << 16); }

bool ReadAt(std::ifstream& file, uint32_t offset, unsigned char* buffer, size_t count) {
  file.clear();
  file.seekg(offset);
  file.read(reinterpret_cast<char*>(buffer), std::streamsize(count));
  return size_t(file.gcount()) == count;
}

bool EndsWithCom(const std::string& path) {
  if (path.size() < 4) return false;
  std::string tail = path.substr(path.size() - 4);
  for (char& c : tail) c = char(std::tolower((unsigned char)c));
  return tail == ".com";
}

// The type an OS/2 NE or LE/LX header declares. flags is the header's module
// flag word; the application type sits in bits 8 and 9 in both formats.
ULONG NewHeaderType(ULONG flags, bool isDll) {
  if (isDll) return FAPPTYP_DLL;
  return (flags >> 8) & FAPPTYP_EXETYPE;
}

// Returns true when the MZ image leads on to a newer header; type receives it.
bool NewerHeader(std::ifstream& file, const unsigned char* mz, ULONG& type) {
  if (Word(mz + 0x18) < kMzHeaderSize) return false;  // relocations where a newer header points
  uint32_t offset = Dword(mz + 0x3c);
  if (offset < kMzHeaderSize) return false;
  unsigned char header[0x40] = {};
  if (!ReadAt(file, offset, header, 4)) return false;
  if (std::memcmp(header, "PE\0\0", 4) == 0) {
    type = FAPPTYP_WINDOWSPROT | FAPPTYP_32BIT;
    return true;
  }
  bool ne = header[0] == 'N' && header[1] == 'E';
  bool lx = header[0] == 'L' && (header[1] == 'X' || header[1] == 'E');
  if (!ne && !lx) return false;
  if (!ReadAt(file, offset, header, sizeof header)) return false;
  if (ne) {
    ULONG flags = Word(header + 0x0c);
    bool windows = header[0x36] == 2;
    type = windows ? FAPPTYP_WINDOWSPROT : NewHeaderType(flags, (flags & 0x8000) != 0);
  } else {
    ULONG flags = Dword(header + 0x10);
    type = NewHeaderType(flags, (flags & 0x38000) == 0x8000) | FAPPTYP_32BIT;
  }
  return true;
}

}  // namespace

APIRET APIENTRY DosQueryAppType(PCSZ pszName, PULONG pFlags) {
  if (!pszName || !pFlags) return ERROR_INVALID_PARAMETER;
  std::string path;
  if (!os2p::proc::ResolveProgramFile(pszName, path)) return ERROR_FILE_NOT_FOUND;
  struct stat st;
  if (stat(path.c_str(), &st) != 0) return ERROR_FILE_NOT_FOUND;
  if (!S_ISREG(st.st_mode)) return ERROR_ACCESS_DENIED;
  std::ifstream file(path, std::ios::binary);
  if (!file) return ERROR_ACCESS_DENIED;

  unsigned char head[kMzHeaderSize] = {};
  file.read(reinterpret_cast<char*>(head), sizeof head);
  size_t got = size_t(file.gcount());

  ULONG type = 0;
  bool mz = got >= 2 && ((head[0] == 'M' && head[1] == 'Z') || (head[0] == 'Z' && head[1] == 'M'));
  if (mz) {
    if (got < kMzHeaderSize || !NewerHeader(file, head, type)) type = FAPPTYP_DOS;
  } else if (got >= 4 && std::memcmp(head, "\x7f" "ELF", 4) == 0) {
    type = FAPPTYP_WINDOWCOMPAT | FAPPTYP_32BIT;
  } else if (got >= 2 && head[0] == '#' && head[1] == '!') {
    type = FAPPTYP_WINDOWCOMPAT;
  } else if (got > 0 && EndsWithCom(path)) {
    type = FAPPTYP_DOS;
  } else {
    return ERROR_BAD_EXE_FORMAT;
  }
  *pFlags = type;
  return NO_ERROR;
}
