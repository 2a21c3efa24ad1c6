#include "fontwarmup.h"

#include <dlfcn.h>

#include <system_error>
#include <thread>

namespace os2p::qt {

void StartReadingFontConfiguration() {
  // fontconfig comes with Qt's GUI library; without it there is nothing to do.
  using FcInitFunction = int (*)();
  auto fcInit = reinterpret_cast<FcInitFunction>(dlsym(RTLD_DEFAULT, "FcInit"));
  if (!fcInit) return;
  try {
    std::thread([fcInit] { fcInit(); }).detach();
  } catch (const std::system_error&) {
    // Qt reads it when it needs it.
  }
}

}  // namespace os2p::qt
