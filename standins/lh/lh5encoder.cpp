#include "lh5encoder.h"

#include <algorithm>
#include <vector>

#include "huffman.h"

namespace lh {
namespace {

// The window of -lh5- by default; the same block format with 12 bits is
// -lh4-, with 15 and 16 -lh6- and -lh7-.
int WindowBits(const Lh5Tuning& tuning) { return std::clamp(tuning.windowBits, 12, 16); }
constexpr int kMinMatch = 3;
constexpr int kMaxMatch = 256;

constexpr int kLiteralLengthSymbols = 256 + kMaxMatch - kMinMatch + 1;  // 510
constexpr int kLengthSymbols = 16 + 3;                                  // 19
constexpr int kCountBits = 9;        // how many literal/length lengths follow
constexpr int kLengthCountBits = 5;  // how many code-length lengths follow
constexpr int kMaxCodeLength = 16;

constexpr int kHashBits = 15;
constexpr int kHashSize = 1 << kHashBits;

class BitWriter {
 public:
  explicit BitWriter(const ByteSink& sink) : sink_(sink) { buffer_.reserve(kFlushAt + 16); }

  void Put(int count, uint32_t value) {
    if (count == 0) return;
    acc_ = (acc_ << count) | (value & ((1u << count) - 1));
    bits_ += count;
    while (bits_ >= 8) {
      bits_ -= 8;
      buffer_.push_back(static_cast<uint8_t>(acc_ >> bits_));
    }
    if (buffer_.size() >= kFlushAt) Flush();
  }

  bool Finish() {
    if (bits_ > 0) Put(8 - bits_, 0);
    Flush();
    return ok_;
  }

  long long Written() const { return written_ + static_cast<long long>(buffer_.size()); }

 private:
  static constexpr size_t kFlushAt = 1 << 16;

  void Flush() {
    if (ok_ && !buffer_.empty()) ok_ = sink_(buffer_.data(), buffer_.size());
    written_ += static_cast<long long>(buffer_.size());
    buffer_.clear();
  }

  const ByteSink& sink_;
  std::vector<uint8_t> buffer_;
  uint64_t acc_ = 0;
  int bits_ = 0;
  long long written_ = 0;
  bool ok_ = true;
};

int BitLength(unsigned v) {
  int n = 0;
  while (v) {
    ++n;
    v >>= 1;
  }
  return n;
}

struct Tree {
  std::vector<uint8_t> lengths;
  std::vector<uint16_t> codes;
  int single = -1;  // the only symbol, when the tree has fewer than two

  // With `forceTwo` a tree of one symbol gets a second, unused one, so that
  // it is sent as an ordinary two-code tree: not every decoder takes the
  // one-symbol form for the literal/length tree.
  void Build(std::vector<uint32_t> freq, bool forceTwo) {
    int last = 0;
    int used = UsedSymbols(freq, &last);
    if (used == 1 && forceTwo) {
      freq[last == static_cast<int>(freq.size()) - 1 ? 0 : freq.size() - 1] = 1;
      used = 2;
    }
    single = used < 2 ? (used == 1 ? last : 0) : -1;
    lengths = HuffmanLengths(freq, kMaxCodeLength);
    codes = CanonicalCodes(lengths);
  }
  void Put(BitWriter& out, int symbol) const {
    if (single < 0) out.Put(lengths[symbol], codes[symbol]);
  }
};

// One block's codes: a literal or length symbol, and for lengths the distance.
struct Block {
  std::vector<uint16_t> symbols;
  std::vector<uint16_t> distances;
};

// Walks the literal/length code lengths as the block header sends them: runs
// of zeros collapse into the three run symbols, other lengths shift up by 2.
template <typename Emit>
void WalkLiteralLengths(const std::vector<uint8_t>& lengths, int count, Emit emit) {
  int i = 0;
  while (i < count) {
    int len = lengths[i++];
    if (len != 0) {
      emit(len + 2, 0, 0);
      continue;
    }
    int run = 1;
    while (i < count && lengths[i] == 0) {
      ++i;
      ++run;
    }
    if (run <= 2) {
      for (int k = 0; k < run; ++k) emit(0, 0, 0);
    } else if (run <= 18) {
      emit(1, 4, run - 3);
    } else if (run == 19) {
      emit(0, 0, 0);
      emit(1, 4, 15);
    } else {
      emit(2, kCountBits, run - 20);
    }
  }
}

int SentCount(const std::vector<uint8_t>& lengths) {
  int n = static_cast<int>(lengths.size());
  while (n > 0 && lengths[n - 1] == 0) --n;
  return n;
}

// A tree of code lengths or distances: its own lengths in 3 bits, 7 and up
// continued in unary. After the `skipAfter`th length two bits give a run of
// zeros (the literal/length tree rarely uses lengths 1 to 3).
void PutSmallTree(BitWriter& out, const Tree& tree, int countBits, int skipAfter) {
  if (tree.single >= 0) {
    out.Put(countBits, 0);
    out.Put(countBits, static_cast<uint32_t>(tree.single));
    return;
  }
  int n = SentCount(tree.lengths);
  out.Put(countBits, static_cast<uint32_t>(n));
  int i = 0;
  while (i < n) {
    int len = tree.lengths[i++];
    if (len <= 6)
      out.Put(3, static_cast<uint32_t>(len));
    else
      out.Put(len - 3, (1u << (len - 3)) - 2);
    if (i == skipAfter) {
      int zeros = 0;
      while (i < n && zeros < 3 && tree.lengths[i] == 0) {
        ++i;
        ++zeros;
      }
      out.Put(2, static_cast<uint32_t>(zeros));
    }
  }
}

void PutBlock(BitWriter& out, const Block& block, int windowBits) {
  const int distanceSymbols = windowBits + 1;
  const int distanceCountBits = distanceSymbols > 15 ? 5 : 4;
  std::vector<uint32_t> litFreq(kLiteralLengthSymbols, 0), distFreq(distanceSymbols, 0);
  for (size_t k = 0; k < block.symbols.size(); ++k) {
    ++litFreq[block.symbols[k]];
    if (block.symbols[k] >= 256) ++distFreq[BitLength(block.distances[k])];
  }
  Tree lit, dist, lenTree;
  lit.Build(litFreq, true);
  dist.Build(distFreq, false);

  out.Put(16, static_cast<uint32_t>(block.symbols.size()));
  {
    int n = SentCount(lit.lengths);
    std::vector<uint32_t> lenFreq(kLengthSymbols, 0);
    WalkLiteralLengths(lit.lengths, n, [&](int sym, int, int) { ++lenFreq[sym]; });
    lenTree.Build(lenFreq, true);
    PutSmallTree(out, lenTree, kLengthCountBits, 3);
    out.Put(kCountBits, static_cast<uint32_t>(n));
    WalkLiteralLengths(lit.lengths, n, [&](int sym, int extraBits, int extra) {
      lenTree.Put(out, sym);
      out.Put(extraBits, static_cast<uint32_t>(extra));
    });
  }
  PutSmallTree(out, dist, distanceCountBits, -1);

  for (size_t k = 0; k < block.symbols.size(); ++k) {
    int sym = block.symbols[k];
    lit.Put(out, sym);
    if (sym < 256) continue;
    unsigned d = block.distances[k];
    int p = BitLength(d);
    dist.Put(out, p);
    if (p > 1) out.Put(p - 1, d & ((1u << (p - 1)) - 1));
  }
}

class MatchFinder {
 public:
  MatchFinder(const uint8_t* data, size_t size, const Lh5Tuning& tuning)
      : data_(data),
        size_(size),
        tuning_(tuning),
        // A distance one short of the window keeps the copy source clear of
        // the slot the decoder is about to overwrite, whatever order its
        // ring buffer uses.
        maxDistance_((1 << WindowBits(tuning)) - 1),
        mask_(static_cast<size_t>(1) << WindowBits(tuning)) ,
        head_(kHashSize, -1),
        prev_(mask_, -1) {
    --mask_;
  }

  void Insert(size_t pos) {
    if (pos + kMinMatch > size_) return;
    unsigned h = Hash(pos);
    prev_[pos & mask_] = head_[h];
    head_[h] = static_cast<int64_t>(pos);
  }

  // Longest earlier match for pos (inserted already); returns its length, 0 if below kMinMatch.
  int Longest(size_t pos, unsigned* distance) const {
    if (pos + kMinMatch > size_) return 0;
    const int limit = static_cast<int>(std::min<size_t>(kMaxMatch, size_ - pos));
    int best = kMinMatch - 1;
    int64_t cand = prev_[pos & mask_];
    const uint8_t* here = data_ + pos;
    for (int chain = tuning_.maxChain; cand >= 0 && chain > 0; --chain) {
      if (static_cast<int64_t>(pos) - cand > maxDistance_) break;
      const uint8_t* there = data_ + cand;
      if (there[best] == here[best] && there[0] == here[0] && there[1] == here[1]) {
        int len = 2;
        while (len < limit && there[len] == here[len]) ++len;
        if (len > best) {
          best = len;
          *distance = static_cast<unsigned>(pos - cand - 1);
          if (len == limit) break;
        }
      }
      int64_t next = prev_[cand & mask_];
      if (next >= cand) break;  // the slot was reused by a newer position
      cand = next;
    }
    return best >= kMinMatch ? best : 0;
  }

 private:
  unsigned Hash(size_t pos) const {
    return ((data_[pos] << 10) ^ (data_[pos + 1] << 5) ^ data_[pos + 2]) & (kHashSize - 1);
  }

  const uint8_t* data_;
  size_t size_;
  const Lh5Tuning& tuning_;
  const int64_t maxDistance_;
  size_t mask_;
  std::vector<int64_t> head_;
  std::vector<int64_t> prev_;
};

}  // namespace

long long EncodeLh5(const uint8_t* data, size_t size, const ByteSink& sink, const Lh5Tuning& tuning) {
  BitWriter out(sink);
  if (size == 0) return out.Finish() ? 0 : -1;
  const unsigned blockCodes = std::clamp(tuning.blockCodes, 1u, 65535u);
  MatchFinder finder(data, size, tuning);
  Block block;
  block.symbols.reserve(blockCodes);
  block.distances.reserve(blockCodes);
  auto emit = [&](uint16_t symbol, unsigned distance) {
    block.symbols.push_back(symbol);
    block.distances.push_back(static_cast<uint16_t>(distance));
    if (block.symbols.size() == blockCodes) {
      PutBlock(out, block, WindowBits(tuning));
      block.symbols.clear();
      block.distances.clear();
    }
  };

  size_t pos = 0;
  finder.Insert(0);
  unsigned distance = 0;
  int length = finder.Longest(0, &distance);
  while (pos < size) {
    // Inserted positions are those up to and including pos; `length` is pos's match.
    if (length == 0) {
      emit(data[pos], 0);
      ++pos;
      if (pos < size) {
        finder.Insert(pos);
        length = finder.Longest(pos, &distance);
      }
      continue;
    }
    if (length < tuning.lazyBelow && pos + 1 < size) {
      finder.Insert(pos + 1);
      unsigned nextDistance = 0;
      int nextLength = finder.Longest(pos + 1, &nextDistance);
      if (nextLength > length) {
        emit(data[pos], 0);
        ++pos;
        length = nextLength;
        distance = nextDistance;
        continue;
      }
      emit(static_cast<uint16_t>(256 + length - kMinMatch), distance);
      for (size_t p = pos + 2; p < pos + length; ++p) finder.Insert(p);
    } else {
      emit(static_cast<uint16_t>(256 + length - kMinMatch), distance);
      for (size_t p = pos + 1; p < pos + length; ++p) finder.Insert(p);
    }
    pos += length;
    length = 0;
    if (pos < size) {
      finder.Insert(pos);
      length = finder.Longest(pos, &distance);
    }
  }
  if (!block.symbols.empty()) PutBlock(out, block, WindowBits(tuning));
  return out.Finish() ? out.Written() : -1;
}

}  // namespace lh
