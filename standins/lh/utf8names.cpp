#include "utf8names.h"

#include <clocale>
#include <cstring>

namespace lh {

void UseUtf8Names() {
  const char* current = std::setlocale(LC_ALL, "");
  if (current && (std::strstr(current, "UTF-8") || std::strstr(current, "utf8"))) return;
  // libarchive converts names into the locale's character set; the plain C
  // locale would turn every non-ASCII name into question marks.
  if (!std::setlocale(LC_CTYPE, "C.UTF-8")) std::setlocale(LC_CTYPE, "C.utf8");
}

}  // namespace lh
