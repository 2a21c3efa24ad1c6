/*
 * Keeps list box texts in one byte arena and the list's order in a separate vector of slots. New
 * text goes to the arena's end wherever its item stands, so inserting or removing an item moves
 * slots, not text. Replaced and removed texts stay behind as unused bytes until CompactIfWasteful
 * packs the arena.
 */
#include "listitems.h"

#include <cstring>
#include <string>

namespace os2p::qt {

ListItems::Slot ListItems::Store(std::string_view text) {
  // The text may lie in the arena itself (an item's text given back): copy
  // it out before the arena can move.
  std::string copy;
  if (!text.empty() && text.data() >= text_.data() && text.data() < text_.data() + text_.size()) {
    copy.assign(text);
    text = copy;
  }
  Slot slot{text_.size(), uint32_t(text.size()), 0};
  text_.insert(text_.end(), text.begin(), text.end());
  return slot;
}

void ListItems::Append(std::string_view text) { slots_.push_back(Store(text)); }

void ListItems::Insert(size_t at, std::string_view text) {
  Slot slot = Store(text);
  slots_.insert(slots_.begin() + std::ptrdiff_t(at), slot);
}

void ListItems::InsertBatch(size_t at, const char* const* texts, size_t count) {
  std::vector<Slot> batch(count);
  size_t bytes = 0;
  for (size_t i = 0; i < count; ++i) {
    batch[i].length = uint32_t(texts[i] ? std::strlen(texts[i]) : 0);
    bytes += batch[i].length;
  }
  // Lengths are summed first so that the arena grows at most once for the whole batch.
  text_.reserve(text_.size() + bytes);
  for (size_t i = 0; i < count; ++i) {
    batch[i].offset = text_.size();
    batch[i].handle = 0;
    if (batch[i].length) text_.insert(text_.end(), texts[i], texts[i] + batch[i].length);
  }
  slots_.insert(slots_.begin() + std::ptrdiff_t(at), batch.begin(), batch.end());
}

void ListItems::SetText(size_t i, std::string_view text) {
  ULONG handle = slots_[i].handle;
  unused_ += slots_[i].length;
  // Store returns a slot with handle 0, so the item's handle is saved before and put back after.
  slots_[i] = Store(text);
  slots_[i].handle = handle;
  CompactIfWasteful();
}

void ListItems::Remove(size_t i) {
  unused_ += slots_[i].length;
  slots_.erase(slots_.begin() + std::ptrdiff_t(i));
  CompactIfWasteful();
}

void ListItems::Clear() {
  text_.clear();
  text_.shrink_to_fit();
  slots_.clear();
  slots_.shrink_to_fit();
  unused_ = 0;
}

// Binary search over a list already sorted in the same direction, comparing bytes. For "b" in a,
// b, b, c it tries index 2, then 3, and returns 3, behind the equal items.
size_t ListItems::SortedPlace(std::string_view text, bool descending) const {
  size_t low = 0, high = slots_.size();
  while (low < high) {
    size_t mid = low + (high - low) / 2;
    int order = Text(mid).compare(text);
    bool before = descending ? order >= 0 : order <= 0;
    if (before) low = mid + 1;
    else high = mid;
  }
  return low;
}

// Rewritten only when most of the arena is unused, so each byte is copied
// a bounded number of times however items are removed or replaced.
void ListItems::CompactIfWasteful() {
  // With 12000 bytes in the arena, 5000 unused ones are left alone and 6000 trigger the packing.
  // Views from Text do not survive it.
  if (unused_ < 4096 || unused_ * 2 < text_.size()) return;
  std::vector<char> packed;
  packed.reserve(text_.size() - unused_);
  for (Slot& slot : slots_) {
    size_t offset = packed.size();
    packed.insert(packed.end(), text_.begin() + std::ptrdiff_t(slot.offset),
                  text_.begin() + std::ptrdiff_t(slot.offset + slot.length));
    slot.offset = offset;
  }
  text_.swap(packed);
  unused_ = 0;
}

}  // namespace os2p::qt
