/*
 * Builds LZH archives in memory from member descriptions. Each member's data is packed first,
 * because the header in front of it records the packed size; a zero byte closes the archive. Small
 * encoders here produce -lh1- and -lz5-, the lh library's encoder serves the -lh5- family, and
 * stored data passes through. Header sizes, checksums and CRCs are patched in once the bytes they
 * cover are in place, so the order of those steps matters.
 */
#include "lzhfixture.h"

#include <stdexcept>

#include "crc16.h"
#include "lh5encoder.h"

namespace lhfixture {
namespace {

void Put16(std::string& s, uint32_t v) {
  s += static_cast<char>(v & 0xFF);
  s += static_cast<char>((v >> 8) & 0xFF);
}
// Low half first, so the whole value is little-endian: 0x12345678 becomes 78 56 34 12.
void Put32(std::string& s, uint32_t v) {
  Put16(s, v & 0xFFFF);
  Put16(s, v >> 16);
}
// Overwrites two bytes that must already exist; it does not lengthen the string.
void Set16(std::string& s, size_t at, uint32_t v) {
  s[at] = static_cast<char>(v & 0xFF);
  s[at + 1] = static_cast<char>((v >> 8) & 0xFF);
}
uint16_t Crc(const std::string& s) { return lh::Crc16Of(reinterpret_cast<const uint8_t*>(s.data()), s.size()); }

// Packs bits into bytes, most significant bit first: Put(3, 5) followed by Finish gives 101 and
// five zero bits, 0xA0.
class BitWriter {
 public:
  void Put(int count, uint32_t value) {
    for (int i = count - 1; i >= 0; --i) PutBit((value >> i) & 1);
  }
  void PutBit(int bit) {
    acc_ = static_cast<uint8_t>((acc_ << 1) | bit);
    if (++bits_ == 8) {
      out_ += static_cast<char>(acc_);
      acc_ = 0;
      bits_ = 0;
    }
  }
  std::string Finish() {
    while (bits_ != 0) PutBit(0);
    return out_;
  }

 private:
  std::string out_;
  uint8_t acc_ = 0;
  int bits_ = 0;
};

// -lh1- (LHarc 1.x): LZSS over a 4 KiB window, literals and lengths (3 to
// 60) in one adaptively rebuilt Huffman tree of 314 leaves, the upper six
// bits of each distance in a fixed code and the lower six as they are.
class Lh1Encoder {
 public:
  // Starts with every symbol at count 1 in leaves 0 to 313, then joins neighbours in pairs: node
  // 314 gets 0 and 1, and the root, 626, gets 624 and 625. Counts therefore never fall as node
  // numbers rise, which Update relies on.
  Lh1Encoder() {
    for (int i = 0; i < kSymbols; ++i) {
      freq_[i] = 1;
      son_[i] = i + kNodes;
      parent_[i + kNodes] = i;
    }
    for (int i = 0, j = kSymbols; j <= kRoot; i += 2, ++j) {
      freq_[j] = freq_[i] + freq_[i + 1];
      son_[j] = i;
      parent_[i] = parent_[i + 1] = j;
    }
    // A sentinel above any real count stops Update's search at the root; the root's parent 0 ends
    // its climb.
    freq_[kNodes] = 0xFFFF;
    parent_[kRoot] = 0;
    // The fixed code of the distances' upper bits: 1 code of 3 bits, 3 of
    // 4, 8 of 5, 12 of 6, 24 of 7 and 16 of 8, assigned in order.
    const int counts[] = {0, 0, 0, 1, 3, 8, 12, 24, 16};
    // Codes count up within a length and double when the length grows: 000, then 0010 to 0100,
    // then 01010 onwards.
    uint32_t code = 0;
    int at = 0;
    for (int len = 3; len <= 8; ++len) {
      for (int k = 0; k < counts[len]; ++k) {
        positionLength_[at] = len;
        positionCode_[at++] = code++;
      }
      code <<= 1;
    }
  }

  // Greedy search: only a strictly longer match replaces the best one, so the nearest distance
  // wins a tie. A match may run into the bytes it produces: seven equal letters become one literal
  // and a match of 6 at distance 1.
  std::string Encode(const std::string& data) {
    const size_t n = data.size();
    size_t pos = 0;
    while (pos < n) {
      size_t bestLen = 0, bestDist = 0;
      for (size_t d = 1; d <= kMaxDistance && d <= pos; ++d) {
        size_t len = 0;
        while (len < kMaxMatch && pos + len < n && data[pos + len] == data[pos + len - d]) ++len;
        if (len > bestLen) {
          bestLen = len;
          bestDist = d;
        }
      }
      if (bestLen >= kMinMatch) {
        // Lengths follow the 256 literals: 3 is symbol 256, and 60 is 313, the last leaf.
        PutSymbol(static_cast<int>(253 + bestLen));
        PutPosition(static_cast<uint32_t>(bestDist - 1));
        pos += bestLen;
      } else {
        PutSymbol(static_cast<unsigned char>(data[pos]));
        ++pos;
      }
    }
    return out_.Finish();
  }

 private:
  static constexpr int kSymbols = 314, kNodes = 2 * kSymbols - 1, kRoot = kNodes - 1;
  static constexpr size_t kMinMatch = 3, kMaxMatch = 60, kMaxDistance = 4096 - 60;

  // Climbs from leaf to root. Siblings sit at an even number and the next odd one, so a node's low
  // bit is its branch. The tree changes only after the code is written, since a decoder can update
  // only once it knows the symbol.
  void PutSymbol(int c) {
    std::vector<int> path;
    int k = parent_[c + kNodes];
    do {
      path.push_back(k & 1);
      k = parent_[k];
    } while (k != kRoot);
    // The bit of the node just below the root comes first.
    for (auto it = path.rbegin(); it != path.rend(); ++it) out_.PutBit(*it);
    Update(c);
  }

  // Distance 101 arrives as 100: upper part 1 is written as 0010, lower part 36 as 100100.
  void PutPosition(uint32_t p) {
    const uint32_t upper = p >> 6;
    out_.Put(positionLength_[upper], positionCode_[upper]);
    out_.Put(6, p & 0x3F);
  }

  // Adds one to each count from the leaf to the root, swapping nodes to keep the counts in order.
  // The root starts at 314 and gains one per symbol, so 32454 symbols fit before the throw.
  void Update(int c) {
    if (freq_[kRoot] == 0x8000) throw std::runtime_error("lh1 fixture too long for this encoder");
    c = parent_[c + kNodes];
    do {
      int k = ++freq_[c];
      int l = c + 1;
      if (k > freq_[l]) {
        // Finds the last node with a count below k. On a fresh tree, a leaf rising to 2 passes all
        // the leaves of count 1 and changes places with node 313.
        while (k > freq_[++l]) {
        }
        --l;
        freq_[c] = freq_[l];
        freq_[l] = k;
        int i = son_[c];
        parent_[i] = l;
        // An inner node has two children to redirect, a leaf only its symbol's entry.
        if (i < kNodes) parent_[i + 1] = l;
        int j = son_[l];
        son_[l] = i;
        parent_[j] = c;
        if (j < kNodes) parent_[j + 1] = c;
        son_[c] = j;
        c = l;
      }
    } while ((c = parent_[c]) != 0);
  }

  // The extra element holds the sentinel.
  int freq_[kNodes + 1];
  // A value below kNodes is the first of two children; otherwise the node is the leaf of symbol
  // value - kNodes.
  int son_[kNodes];
  // Indexed by node, and from kNodes on by symbol, giving that symbol's leaf.
  int parent_[kNodes + kSymbols];
  int positionLength_[64];
  uint32_t positionCode_[64];
  BitWriter out_;
};

// -lz5- (LArc): groups of eight items behind a byte of flags; written here
// with literals only, which every reader must take.
std::string Lz5Literals(const std::string& data) {
  std::string out;
  for (size_t i = 0; i < data.size(); i += 8) {
    out += static_cast<char>(0xFF);
    out += data.substr(i, 8);
  }
  return out;
}

std::string Lh5Family(const std::string& data, int windowBits) {
  std::string out;
  lh::Lh5Tuning tuning;
  tuning.windowBits = windowBits;
  lh::EncodeLh5(reinterpret_cast<const uint8_t*>(data.data()), data.size(),
                [&](const uint8_t* p, size_t n) {
                  out.append(reinterpret_cast<const char*>(p), n);
                  return true;
                },
                tuning);
  return out;
}

constexpr uint32_t kDosTime = (21u << 25) | (2u << 21) | (3u << 16) | (4u << 11) | (5u << 5) | 3u;  // 2001-02-03 04:05:06
// The same moment as kDosTime, read as UTC.
constexpr uint32_t kUnixTime = 981173106u;

// Each extended header's size stands in the two bytes before it and counts its type, its data and
// the next size field, hence + 3. The field at firstSizeAt must be the last two bytes of h. The
// final size stays 0 and ends the chain.
void PutExtensions(std::string& h, const std::vector<Extension>& extensions, size_t firstSizeAt) {
  size_t sizeAt = firstSizeAt;
  for (const Extension& e : extensions) {
    Set16(h, sizeAt, static_cast<uint32_t>(e.data.size() + 3));
    h += static_cast<char>(e.type);
    h += e.data;
    sizeAt = h.size();
    Put16(h, 0);
  }
}

std::string Header(const Member& m, const std::string& packed) {
  std::vector<Extension> ext;
  if (m.level >= 1 && !m.directory.empty()) ext.push_back({0x02, m.directory});
  ext.insert(ext.end(), m.extensions.begin(), m.extensions.end());
  uint32_t extBytes = 0;
  for (const Extension& e : ext) extBytes += static_cast<uint32_t>(e.data.size() + 3);
  const uint16_t crc = Crc(m.data);
  std::string h;
  if (m.level == 0 || m.level == 1) {
    h += '\0';  // size
    h += '\0';  // checksum
    h += m.method;
    // Level 1 counts the extended headers as part of the packed size: a four-byte directory adds
    // 7.
    Put32(h, static_cast<uint32_t>(packed.size()) + (m.level == 1 ? extBytes : 0));
    Put32(h, static_cast<uint32_t>(m.data.size()));
    Put32(h, kDosTime);
    h += static_cast<char>(0x20);  // MS-DOS attribute: archive
    h += static_cast<char>(m.level);
    h += static_cast<char>(m.name.size());
    h += m.name;
    Put16(h, crc);
    if (m.level == 1) {
      h += m.os;
      Put16(h, 0);
    }
    // The size leaves out the size and checksum bytes themselves: a 13-character name at level 0
    // gives 35. It has one byte, so names must be short enough to fit.
    h[0] = static_cast<char>(h.size() - 2);
    // This field lies inside the summed bytes, so it must be filled before the checksum; the
    // extended headers come after and are not summed.
    if (m.level == 1 && !ext.empty()) Set16(h, h.size() - 2, static_cast<uint32_t>(ext[0].data.size() + 3));
    uint8_t sum = 0;
    for (size_t i = 2; i < h.size(); ++i) sum = static_cast<uint8_t>(sum + static_cast<uint8_t>(h[i]));
    h[1] = static_cast<char>(sum);
    if (m.level == 1) PutExtensions(h, ext, h.size() - 2);
    return h;
  }
  Put16(h, 0);
  h += m.method;
  Put32(h, static_cast<uint32_t>(packed.size()));
  Put32(h, static_cast<uint32_t>(m.data.size()));
  Put32(h, kUnixTime);
  h += static_cast<char>(0x20);
  h += static_cast<char>(2);
  Put16(h, crc);
  h += m.os;
  Put16(h, 0);
  // The header CRC is computed with its own two bytes zero, so they start that way.
  std::vector<Extension> all = {{0x00, std::string(2, '\0')}};
  if (!m.name.empty()) all.push_back({0x01, m.name});
  all.insert(all.end(), ext.begin(), ext.end());
  // The fixed part is 26 bytes long and its last two, at 24, hold the first extended header's
  // size.
  PutExtensions(h, all, 24);
  // A size with a zero low byte would look like the archive's end mark, so 256 becomes 257. The
  // padding must precede the size and the CRC, which both cover it.
  if ((h.size() & 0xFF) == 0) h += '\0';
  Set16(h, 0, static_cast<uint32_t>(h.size()));
  Set16(h, 27, Crc(h));  // the CRC extended header's data, first of all
  return h;
}

}  // namespace

std::string Compress(const std::string& method, const std::string& data) {
  if (method == "-lh0-" || method == "-lhd-") return data;
  if (method == "-lh1-") return Lh1Encoder().Encode(data);
  if (method == "-lh4-") return Lh5Family(data, 12);
  if (method == "-lh5-") return Lh5Family(data, 13);
  if (method == "-lh6-") return Lh5Family(data, 15);
  if (method == "-lh7-" || method == "-lhx-") return Lh5Family(data, 16);
  if (method == "-lz5-") return Lz5Literals(data);
  throw std::runtime_error("no fixture encoder for " + method);
}

std::string Archive(const std::vector<Member>& members) {
  std::string out;
  for (const Member& m : members) {
    // With dataAsIs the header still names m.method, but the packed and original sizes are equal.
    std::string packed = m.dataAsIs ? m.data : Compress(m.method, m.data);
    out += Header(m, packed) + packed;
  }
  out += '\0';
  return out;
}

}  // namespace lhfixture
