// The self-extractor module. Joined in front of an LZH archive
// (copy /b SE.EXE + a.lzh a.exe), it extracts the archive behind it into the
// current directory, or into the directory named by its one argument.
#include <elf.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "extractor.h"
#include "stopsignals.h"
#include "lzhreader.h"

namespace {

int Fail(const std::string& reason) {
  std::printf("Error: %s\n", reason.c_str());
  return 1;
}

// Where this program's own image ends: past its program segments and its
// section table, whichever comes last. The archive starts there.
bool ImageEnd(const uint8_t* file, size_t size, size_t* end) {
  if (size < sizeof(Elf64_Ehdr) || std::memcmp(file, ELFMAG, SELFMAG) != 0 || file[EI_CLASS] != ELFCLASS64)
    return false;
  Elf64_Ehdr eh;
  std::memcpy(&eh, file, sizeof eh);
  uint64_t last = eh.e_shoff + static_cast<uint64_t>(eh.e_shnum) * eh.e_shentsize;
  for (unsigned i = 0; i < eh.e_phnum; ++i) {
    uint64_t at = eh.e_phoff + static_cast<uint64_t>(i) * eh.e_phentsize;
    if (at + sizeof(Elf64_Phdr) > size) return false;
    Elf64_Phdr ph;
    std::memcpy(&ph, file + at, sizeof ph);
    if (ph.p_offset + ph.p_filesz > last) last = ph.p_offset + ph.p_filesz;
  }
  if (last > size) return false;
  *end = static_cast<size_t>(last);
  return true;
}

// The joined archive behind this program's image, mapped from the file.
struct Joined {
  const uint8_t* file = nullptr;
  size_t size = 0;
  size_t start = 0;
};

bool FindJoined(const char* path, Joined* out, std::string* error) {
  int fd = ::open(path, O_RDONLY | O_CLOEXEC);
  struct stat st;
  if (fd < 0 || ::fstat(fd, &st) != 0) {
    *error = std::string("cannot read this program: ") + std::strerror(errno);
    if (fd >= 0) ::close(fd);
    return false;
  }
  size_t size = static_cast<size_t>(st.st_size);
  void* map = size ? ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0) : MAP_FAILED;
  ::close(fd);
  if (map == MAP_FAILED) {
    *error = std::string("cannot read this program: ") + std::strerror(errno);
    return false;
  }
  out->file = static_cast<const uint8_t*>(map);
  out->size = size;
  if (!ImageEnd(out->file, size, &out->start)) {
    *error = "this program's image is damaged";
    return false;
  }
  if (out->start == size) {
    *error = "no archive is joined to this program";
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  lh::CatchStopSignals();
  // Started through the dynamic loader (a join without the execute bit),
  // the running image is the loader's; the file named by argv[0] is ours.
  Joined joined;
  std::string error;
  if (!FindJoined("/proc/self/exe", &joined, &error)) {
    std::string first = error;
    if (argc < 1 || !std::strchr(argv[0], '/') || !FindJoined(argv[0], &joined, &error)) return Fail(first);
  }
  const uint8_t* file = joined.file;
  size_t size = joined.size;
  size_t start = joined.start;

  lh::ArchiveReader reader;
  if (!reader.OpenMemory(file + start, size - start)) return Fail("the joined archive: " + reader.Error());
  lh::Extractor extractor(argc > 1 ? argv[1] : ".", true, true);
  if (!extractor.Open(&error)) return Fail(error);
  int failures = 0;
  bool complete = reader.ForEach([&](const lh::Entry& e) {
    std::string why;
    std::string note;
    if (extractor.Extract(e, reader, &why, &note)) {
      if (!note.empty()) std::printf("Warning: %s\n", note.c_str());
      if (e.kind != lh::Entry::kDirectory) std::printf("Extracted: %s\n", e.name.c_str());
    } else {
      std::printf("Error: %s\n", why.c_str());
      ++failures;
    }
    return true;
  });
  if (!complete) {
    std::printf("Error: the joined archive: %s\n", reader.Error().c_str());
    ++failures;
  }
  std::printf("%d member%s extracted\n", extractor.Extracted(), extractor.Extracted() == 1 ? "" : "s");
  return failures ? 1 : 0;
}
