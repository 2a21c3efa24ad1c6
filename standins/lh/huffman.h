// Code lengths and canonical codes for the static Huffman trees of an -lh5-
// block. Codes are assigned shortest first and, within one length, in symbol
// order: the order an LZH decoder rebuilds them in.
#pragma once

#include <cstdint>
#include <vector>

namespace lh {

// Lengths of an optimal prefix code for the frequencies, none longer than
// maxLength. Symbols of frequency 0 get length 0. With fewer than two used
// symbols every length is 0: the caller writes such a tree in its one-symbol
// form.
std::vector<uint8_t> HuffmanLengths(const std::vector<uint32_t>& freq, int maxLength);

// The canonical codes for the lengths (the low `length` bits of each entry).
std::vector<uint16_t> CanonicalCodes(const std::vector<uint8_t>& lengths);

// The number of symbols with a non-zero frequency, and the last of them.
int UsedSymbols(const std::vector<uint32_t>& freq, int* lastUsed);

}  // namespace lh
