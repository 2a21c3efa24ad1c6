// The items of a list box: every text in one growing arena, each item a
// slot with its text's offset and length and its handle. A listing of a
// million names costs one slot each and no allocation of its own, so loading
// stays linear and memory stays close to the names' bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "os2def.h"

namespace os2p::qt {

class ListItems {
 public:
  size_t Size() const { return slots_.size(); }
  std::string_view Text(size_t i) const { return {text_.data() + slots_[i].offset, slots_[i].length}; }
  ULONG Handle(size_t i) const { return slots_[i].handle; }
  void SetHandle(size_t i, ULONG handle) { slots_[i].handle = handle; }

  void Append(std::string_view text);
  void Insert(size_t at, std::string_view text);
  // count texts (a null pointer stands for an empty text) before item at.
  void InsertBatch(size_t at, const char* const* texts, size_t count);
  void SetText(size_t i, std::string_view text);
  void Remove(size_t i);
  void Clear();

  // Where an item of this text goes to keep the list sorted (after equal ones).
  size_t SortedPlace(std::string_view text, bool descending) const;

  // Bytes held for texts, including those of removed or replaced items.
  size_t ArenaBytes() const { return text_.size(); }

 private:
  struct Slot {
    size_t offset;
    uint32_t length;
    ULONG handle;
  };
  Slot Store(std::string_view text);
  void CompactIfWasteful();

  std::vector<char> text_;
  std::vector<Slot> slots_;
  size_t unused_ = 0;  // arena bytes no slot refers to any more
};

}  // namespace os2p::qt
