// The CRC-16 that LZH archives carry for member data and level-2 headers
// (polynomial 0x8005, reflected, starting from 0).
#pragma once

#include <cstddef>
#include <cstdint>

namespace lh {

class Crc16 {
 public:
  void Update(const uint8_t* data, size_t size);
  uint16_t Value() const { return value_; }

 private:
  uint16_t value_ = 0;
};

uint16_t Crc16Of(const uint8_t* data, size_t size);

}  // namespace lh
