// A drag information block is one allocation: the DRAGINFO followed by its
// items, so a program may walk the items from the first item's pointer.
#include "draginfo.h"
#include "drag_hook.h"

#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>

namespace os2p::drg {
namespace {

// What is remembered about a live block; the block's address is the key in g_blocks.
struct Block {
  bool held = false;
};

// Guards both maps and g_nextString. It is not recursive, so code that holds it calls FindBlock
// and not DrgAccessDraginfo, which would lock again.
std::mutex g_lock;
std::map<PDRAGINFO, Block> g_blocks;
std::map<HSTR, std::string> g_strings;
// Starts at 1 because 0 is NULLHANDLE, the answer DrgAddStrHandle gives for a null string.
HSTR g_nextString = 1;

// The caller must hold g_lock. The address is only compared with the keys, never dereferenced, so
// a pointer that is not a live block gives nullptr without being read.
Block* FindBlock(PDRAGINFO pdinfo) {
  auto it = g_blocks.find(pdinfo);
  return it == g_blocks.end() ? nullptr : &it->second;
}

PDRAGITEM Items(PDRAGINFO pdinfo) { return reinterpret_cast<PDRAGITEM>(pdinfo + 1); }

}  // namespace

// The hold is a flag, not a count: holding twice equals holding once, and a single ReleaseDraginfo
// ends it.
void HoldDraginfo(PDRAGINFO pdinfo) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (Block* block = FindBlock(pdinfo)) block->held = true;
}

void ReleaseDraginfo(PDRAGINFO pdinfo, bool freeNow) {
  std::lock_guard<std::mutex> hold(g_lock);
  Block* block = FindBlock(pdinfo);
  if (!block) return;
  block->held = false;
  // Wanted for blocks made for an incoming drag, which have no program to free them; a program's
  // own block is released with false and stays in the map.
  if (freeNow) {
    g_blocks.erase(pdinfo);
    std::free(pdinfo);
  }
}

std::string StringOf(HSTR hstr) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_strings.find(hstr);
  return it == g_strings.end() ? std::string() : it->second;
}

size_t LiveDraginfoCount() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_blocks.size();
}

size_t LiveStringCount() {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_strings.size();
}

}  // namespace os2p::drg

using namespace os2p::drg;

PDRAGINFO APIENTRY DrgAllocDraginfo(ULONG cditem) {
  // The count has to fit the USHORT field cditem, and a block without items is refused.
  if (cditem == 0 || cditem > 0xFFFF) return nullptr;
  size_t size = sizeof(DRAGINFO) + cditem * sizeof(DRAGITEM);
  // Zeroed memory means that items not yet set carry string handle 0, which StringOf turns into an
  // empty string.
  auto* pdinfo = static_cast<PDRAGINFO>(std::calloc(1, size));
  if (!pdinfo) return nullptr;
  pdinfo->cbDraginfo = static_cast<ULONG>(size);
  pdinfo->cbDragitem = sizeof(DRAGITEM);
  pdinfo->usOperation = DO_DEFAULT;
  pdinfo->cditem = static_cast<USHORT>(cditem);
  std::lock_guard<std::mutex> hold(g_lock);
  g_blocks[pdinfo] = Block{};
  return pdinfo;
}

BOOL APIENTRY DrgAccessDraginfo(PDRAGINFO pdinfo) {
  std::lock_guard<std::mutex> hold(g_lock);
  return FindBlock(pdinfo) ? TRUE : FALSE;
}

BOOL APIENTRY DrgFreeDraginfo(PDRAGINFO pdinfo) {
  std::lock_guard<std::mutex> hold(g_lock);
  Block* block = FindBlock(pdinfo);
  if (!block) return FALSE;
  // Reports success but keeps the block. The request is not remembered, so after a release without
  // freeNow the owner must call this again.
  if (block->held) return TRUE;
  g_blocks.erase(pdinfo);
  std::free(pdinfo);
  return TRUE;
}

ULONG APIENTRY DrgQueryDragitemCount(PDRAGINFO pdinfo) {
  std::lock_guard<std::mutex> hold(g_lock);
  return FindBlock(pdinfo) ? pdinfo->cditem : 0;
}

PDRAGITEM APIENTRY DrgQueryDragitemPtr(PDRAGINFO pdinfo, ULONG ulIndex) {
  std::lock_guard<std::mutex> hold(g_lock);
  if (!FindBlock(pdinfo) || ulIndex >= pdinfo->cditem) return nullptr;
  return Items(pdinfo) + ulIndex;
}

BOOL APIENTRY DrgSetDragitem(PDRAGINFO pdinfo, PDRAGITEM pditem, ULONG cbBuffer, ULONG iItem) {
  std::lock_guard<std::mutex> hold(g_lock);
  // A larger cbBuffer is accepted, but only sizeof(DRAGITEM) bytes are copied. String handles are
  // copied as numbers, so the strings live on independently of the block.
  if (!FindBlock(pdinfo) || !pditem || cbBuffer < sizeof(DRAGITEM) || iItem >= pdinfo->cditem)
    return FALSE;
  Items(pdinfo)[iItem] = *pditem;
  return TRUE;
}

HSTR APIENTRY DrgAddStrHandle(PCSZ psz) {
  if (!psz) return NULLHANDLE;
  std::lock_guard<std::mutex> hold(g_lock);
  // Equal texts are not shared: each call makes a new handle that needs its own
  // DrgDeleteStrHandle.
  HSTR hstr = g_nextString++;
  g_strings[hstr] = psz;
  return hstr;
}

BOOL APIENTRY DrgDeleteStrHandle(HSTR hstr) {
  std::lock_guard<std::mutex> hold(g_lock);
  return g_strings.erase(hstr) ? TRUE : FALSE;
}

// The length excludes the terminator, so a buffer for the whole name needs one byte more.
ULONG APIENTRY DrgQueryStrNameLen(HSTR hstr) {
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_strings.find(hstr);
  return it == g_strings.end() ? 0 : static_cast<ULONG>(it->second.size());
}

// Copies at most cbBuffer - 1 characters and always terminates the buffer;
// returns the number of characters copied.
ULONG APIENTRY DrgQueryStrName(HSTR hstr, ULONG cbBuffer, PSZ pBuffer) {
  if (!pBuffer || cbBuffer == 0) return 0;
  std::lock_guard<std::mutex> hold(g_lock);
  auto it = g_strings.find(hstr);
  if (it == g_strings.end()) {
    pBuffer[0] = '\0';
    return 0;
  }
  // cbBuffer is at least 1 here, so the subtraction cannot wrap. With 8 characters and a 6-byte
  // buffer, 5 are copied and the terminator goes to index 5.
  size_t n = std::min<size_t>(it->second.size(), cbBuffer - 1);
  std::memcpy(pBuffer, it->second.data(), n);
  pBuffer[n] = '\0';
  return static_cast<ULONG>(n);
}

namespace {
// A program that uses any Drg call gets the drop handler too (its startup
// registration lives beside it).
[[maybe_unused]] void (*const g_keepDropHandler)() = &os2p::drg::InstallDropHandler;
}  // namespace
