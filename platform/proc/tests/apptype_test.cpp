/*
 * Checks which type DosQueryAppType reports for a program file and under which names it finds one.
 * Helpers build minimal images: a zero-filled MZ file, into which an LX, NE or PE header can be
 * placed. The first test writes each image to a test drive and queries it by full path; the second
 * covers bare names, letter case, a left-out extension and names that lead nowhere. Both preset
 * the type with a marker to show that a failed call leaves it untouched.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdint>
#include <string>

#include "child_process.h"
#include "hostfs.h"
#include "os2.h"
#include "testdrives.h"

namespace {

// Stores the low byte first, so 0x8000 becomes 00 80. The image must already reach past at + 1,
// since nothing here makes it grow.
void PutWord(std::string& image, size_t at, uint16_t v) {
  image[at] = char(v & 0xff);
  image[at + 1] = char(v >> 8);
}
void PutDword(std::string& image, size_t at, uint32_t v) {
  PutWord(image, at, uint16_t(v & 0xffff));
  PutWord(image, at + 2, uint16_t(v >> 16));
}

// An MZ header; with newHeader, e_lfarlc and e_lfanew point at it.
std::string MzImage(const std::string& newHeader = "", uint32_t lfanew = 0x80,
                    size_t size = 0x200) {
  std::string image(size, '\0');
  image[0] = 'M';
  image[1] = 'Z';
  // A relocation table offset of 0x40 goes with a newer header found through the field at 0x3c;
  // 0x1c marks a plain DOS image.
  PutWord(image, 0x18, newHeader.empty() ? 0x1c : 0x40);
  if (!newHeader.empty()) {
    PutDword(image, 0x3c, lfanew);
    // A header that does not fit is left out while its offset stays written. With offset 0x10000
    // in an image of 0x200 bytes the field points past the end, which is what the BIGRELOC case
    // needs.
    if (lfanew + newHeader.size() <= image.size()) image.replace(lfanew, newHeader.size(), newHeader);
  }
  return image;
}

std::string LxHeader(uint32_t moduleFlags) {
  std::string h(0x40, '\0');
  h[0] = 'L';
  h[1] = 'X';
  PutDword(h, 0x10, moduleFlags);
  return h;
}

std::string NeHeader(uint16_t flags, char targetOs) {
  std::string h(0x40, '\0');
  h[0] = 'N';
  h[1] = 'E';
  PutWord(h, 0x0c, flags);
  h[0x36] = targetOs;
  return h;
}

// The length is given because the second byte is zero and would otherwise end the string after one
// byte.
const std::string kComImage("\xb8\x00\x4c\xcd\x21", 5);  // mov ax,4C00h / int 21h

TEST(DosQueryAppType, ReadsTheHeader) {
  os2p::fs::ScopedTestDrives drives;
  struct Case {
    const char* file;
    std::string bytes;
    APIRET rc;
    ULONG type;
  };
  // The same COM bytes appear twice: as TINY.COM they are a DOS program, as TEXT.BIN they are
  // refused, because without a header only the extension can tell.
  const Case cases[] = {
      {"DOS\\PLAIN.EXE", MzImage(), NO_ERROR, FAPPTYP_DOS},
      {"DOS\\LOWCASE.exe", MzImage(), NO_ERROR, FAPPTYP_DOS},
      // Relocations at 0x40 but e_lfanew beyond the file: still a DOS image.
      {"DOS\\BIGRELOC.EXE", MzImage("NE", 0x10000), NO_ERROR, FAPPTYP_DOS},
      {"DOS\\TINY.COM", kComImage, NO_ERROR, FAPPTYP_DOS},
      {"OS2\\PM.EXE", MzImage(LxHeader(0x300)), NO_ERROR, FAPPTYP_WINDOWAPI | FAPPTYP_32BIT},
      {"OS2\\VIO.EXE", MzImage(LxHeader(0x200)), NO_ERROR, FAPPTYP_WINDOWCOMPAT | FAPPTYP_32BIT},
      {"OS2\\LIB.DLL", MzImage(LxHeader(0x8000)), NO_ERROR, FAPPTYP_DLL | FAPPTYP_32BIT},
      {"OS2\\OLD.EXE", MzImage(NeHeader(0x200, 1)), NO_ERROR, FAPPTYP_WINDOWCOMPAT},
      {"WIN\\W16.EXE", MzImage(NeHeader(0x300, 2)), NO_ERROR, FAPPTYP_WINDOWSPROT},
      {"WIN\\W32.EXE", MzImage(std::string("PE\0\0", 4)), NO_ERROR,
       FAPPTYP_WINDOWSPROT | FAPPTYP_32BIT},
      {"HOST\\SCRIPT", "#!/bin/sh\nexit 0\n", NO_ERROR, FAPPTYP_WINDOWCOMPAT},
      {"HOST\\ELF", os2p::testing::ReadHostFile("/proc/self/exe"), NO_ERROR,
       FAPPTYP_WINDOWCOMPAT | FAPPTYP_32BIT},
      {"DATA\\TEXT.BIN", kComImage, ERROR_BAD_EXE_FORMAT, 0},
      {"DATA\\EMPTY.EXE", "", ERROR_BAD_EXE_FORMAT, 0},
  };
  for (const Case& c : cases) {
    std::string rel = c.file;
    for (char& ch : rel)
      if (ch == '\\') ch = '/';
    drives.WriteFile('C', rel, c.bytes);
    std::string dos = std::string("C:\\") + c.file;
    ULONG type = 0xdead;
    EXPECT_EQ(DosQueryAppType(dos.c_str(), &type), c.rc) << dos;
    EXPECT_EQ(type, c.rc == NO_ERROR ? c.type : 0xdeadu) << dos;
  }
}

TEST(DosQueryAppType, LooksNamesUpLikeProgramsAndLeavesTheTypeOnFailure) {
  os2p::fs::ScopedTestDrives drives;
  drives.WriteFile('C', "TOOLS/pkunzip.exe", MzImage());
  ULONG type = 0;
  // A path, extension optional, any case.
  EXPECT_EQ(DosQueryAppType("c:\\tools\\PKUNZIP", &type), NO_ERROR);
  EXPECT_EQ(type, ULONG(FAPPTYP_DOS));
  // A bare name never finds the image in the current directory: it is the
  // installed host program.
  ASSERT_EQ(os2p::fs::SetCurrentDirectory("C:\\TOOLS"), NO_ERROR);
  type = 0xdead;
  EXPECT_EQ(DosQueryAppType("PKUNZIP", &type), NO_ERROR);
  // Only the DOS bit is checked, since the installed program's own format may differ between
  // machines.
  EXPECT_EQ(type & FAPPTYP_DOS, 0u) << "the DOS image in the current directory was taken";
  // Host programs along PATH and the personality's own command processor.
  for (PCSZ host : {"zip", "UNZIP.EXE", "CMD.EXE"}) {
    type = 0xdead;
    EXPECT_EQ(DosQueryAppType(host, &type), NO_ERROR) << host;
    EXPECT_EQ(type & FAPPTYP_DOS, 0u) << host;
  }
  // The third name carries an argument: the whole text is taken as the file name and not cut at
  // the blank, so it is not found although PKUNZIP.EXE exists.
  for (PCSZ missing : {"C:\\TOOLS\\NOSUCH.EXE", "NOSUCH", "C:\\TOOLS\\PKUNZIP.EXE -v", "Q:\\X.EXE"}) {
    type = 0xdead;
    EXPECT_EQ(DosQueryAppType(missing, &type), ERROR_FILE_NOT_FOUND) << missing;
    EXPECT_EQ(type, 0xdeadu) << missing;
  }
}

}  // namespace
