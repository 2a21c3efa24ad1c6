// The loader program of a DOS session (dos/vdmrun.asm), built into the library.
#pragma once

#include <cstddef>

namespace os2p::dos {
extern const unsigned char kVdmRunImage[];
extern const std::size_t kVdmRunImageSize;
}  // namespace os2p::dos
