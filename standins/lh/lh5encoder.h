// The -lh5- compressor: LZSS over an 8 KiB window, its literals, lengths and
// distances coded with static Huffman trees sent at the head of each block.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>

namespace lh {

// Receives the compressed bytes in order; returns false to stop on a write error.
using ByteSink = std::function<bool(const uint8_t* data, size_t size)>;

struct Lh5Tuning {
  int maxChain = 64;          // candidates tried per position
  int lazyBelow = 32;         // look one byte further for a longer match below this length
  unsigned blockCodes = 16384;  // codes per block (at most 65535)
  int windowBits = 13;          // 13 for -lh5-; 12 makes -lh4-, 15 -lh6-, 16 -lh7- (tests of readers)
};

// Compresses the whole input. Returns the number of bytes handed to the sink,
// or -1 when the sink refused a write.
long long EncodeLh5(const uint8_t* data, size_t size, const ByteSink& sink, const Lh5Tuning& tuning = {});

}  // namespace lh
