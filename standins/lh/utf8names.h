// Member names are shown and written as UTF-8 whatever locale the caller left.
#pragma once

namespace lh {
void UseUtf8Names();
}
