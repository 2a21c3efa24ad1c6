// Wraps a tiny-model program image (linked at 100h, code, data and stack in
// one segment) in an MZ header, so DOS loads it as an .EXE that asks for
// exactly its image, its zero-initialised data and its stack.
//
// The image holds the mark "ENDW" near its start, followed by the 16-bit
// offset where its data ends; the stack follows that, rounded up to a
// paragraph. The header's initial CS and SS are FFF0h relative to the load
// segment, which is the program segment prefix itself: CS:100h is the image.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <vector>

namespace {

constexpr unsigned kOrigin = 0x100;
constexpr unsigned kHeaderBytes = 32;

void Put16(std::vector<unsigned char>& out, size_t at, unsigned value) {
  out[at] = static_cast<unsigned char>(value & 0xFF);
  out[at + 1] = static_cast<unsigned char>((value >> 8) & 0xFF);
}

bool FindDataEnd(const std::vector<unsigned char>& image, unsigned& end) {
  for (size_t i = 0; i + 6 <= image.size() && i < 16; ++i) {
    if (std::memcmp(&image[i], "ENDW", 4) == 0) {
      end = image[i + 4] | (image[i + 5] << 8);
      return true;
    }
  }
  return false;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::fprintf(stderr, "usage: mkmz <image.bin> <stack-bytes> <out.exe>\n");
    return 2;
  }
  std::ifstream in(argv[1], std::ios::binary);
  std::vector<unsigned char> image((std::istreambuf_iterator<char>(in)),
                                   std::istreambuf_iterator<char>());
  unsigned dataEnd = 0;
  if (image.empty() || !FindDataEnd(image, dataEnd)) {
    std::fprintf(stderr, "mkmz: %s has no ENDW mark\n", argv[1]);
    return 1;
  }
  const unsigned long stack = std::strtoul(argv[2], nullptr, 0);
  const unsigned long top = ((dataEnd + 15ul) & ~15ul) + stack;
  if (dataEnd < kOrigin + image.size() || top > 0xFFF0 || stack == 0) {
    std::fprintf(stderr, "mkmz: image, data and stack do not fit one segment\n");
    return 1;
  }
  const unsigned long fileBytes = kHeaderBytes + image.size();
  const unsigned long imageParas = (image.size() + 15) / 16;
  const unsigned long extraParas = top / 16 - 0x10 - imageParas;

  std::vector<unsigned char> header(kHeaderBytes, 0);
  header[0] = 'M';
  header[1] = 'Z';
  Put16(header, 2, fileBytes % 512);
  Put16(header, 4, (fileBytes + 511) / 512);
  Put16(header, 6, 0);                   // relocations
  Put16(header, 8, kHeaderBytes / 16);   // header paragraphs
  Put16(header, 10, extraParas);         // minimum allocation
  Put16(header, 12, extraParas);         // maximum allocation: no more
  Put16(header, 14, 0xFFF0);             // SS relative to the load segment
  Put16(header, 16, top);                // SP
  Put16(header, 20, kOrigin);            // IP
  Put16(header, 22, 0xFFF0);             // CS
  Put16(header, 24, 0x1C);               // relocation table offset: no new header

  std::ofstream out(argv[3], std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(header.data()), header.size());
  out.write(reinterpret_cast<const char*>(image.data()), image.size());
  if (!out) {
    std::fprintf(stderr, "mkmz: cannot write %s\n", argv[3]);
    return 1;
  }
  return 0;
}
