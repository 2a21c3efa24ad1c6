/*
 * Computes a CRC-16 a byte at a time from a table built at compile time. Update carries on from
 * value_, so data fed in pieces gives the same result as one call.
 */
#include "crc16.h"

#include <array>

namespace lh {
namespace {

constexpr std::array<uint16_t, 256> MakeTable() {
  std::array<uint16_t, 256> table{};
  for (unsigned i = 0; i < 256; ++i) {
    uint16_t r = static_cast<uint16_t>(i);
    // Bits leave at the low end, so the polynomial 0x8005 appears bit-reversed as 0xA001.
    for (int bit = 0; bit < 8; ++bit) r = (r & 1) ? static_cast<uint16_t>((r >> 1) ^ 0xA001) : static_cast<uint16_t>(r >> 1);
    table[i] = r;
  }
  return table;
}

constexpr auto kTable = MakeTable();

}  // namespace

void Crc16::Update(const uint8_t* data, size_t size) {
  uint16_t r = value_;
  for (size_t i = 0; i < size; ++i) r = static_cast<uint16_t>((r >> 8) ^ kTable[(r ^ data[i]) & 0xFF]);
  value_ = r;
}

uint16_t Crc16Of(const uint8_t* data, size_t size) {
  Crc16 crc;
  crc.Update(data, size);
  return crc.Value();
}

}  // namespace lh
