#include "huffman.h"

#include <algorithm>
#include <queue>
#include <utility>

namespace lh {
namespace {

// Depth of every leaf in a Huffman tree built from the frequencies.
std::vector<int> TreeDepths(const std::vector<uint32_t>& freq) {
  struct Node {
    uint64_t weight;
    int parent;
  };
  std::vector<Node> nodes;
  std::vector<int> leafOf(freq.size(), -1);
  using Item = std::pair<uint64_t, int>;  // weight, node index; ties by index keep it deterministic
  std::priority_queue<Item, std::vector<Item>, std::greater<Item>> heap;
  for (size_t s = 0; s < freq.size(); ++s) {
    if (freq[s] == 0) continue;
    leafOf[s] = static_cast<int>(nodes.size());
    nodes.push_back({freq[s], -1});
    heap.push({freq[s], leafOf[s]});
  }
  while (heap.size() > 1) {
    auto [wa, a] = heap.top();
    heap.pop();
    auto [wb, b] = heap.top();
    heap.pop();
    int parent = static_cast<int>(nodes.size());
    nodes.push_back({wa + wb, -1});
    nodes[a].parent = parent;
    nodes[b].parent = parent;
    heap.push({wa + wb, parent});
  }
  // Parents always come after their children, so one backward pass suffices.
  std::vector<int> depth(nodes.size(), 0);
  for (int n = static_cast<int>(nodes.size()) - 1; n >= 0; --n)
    if (nodes[n].parent >= 0) depth[n] = depth[nodes[n].parent] + 1;
  std::vector<int> result(freq.size(), 0);
  for (size_t s = 0; s < freq.size(); ++s)
    if (leafOf[s] >= 0) result[s] = depth[leafOf[s]];
  return result;
}

}  // namespace

int UsedSymbols(const std::vector<uint32_t>& freq, int* lastUsed) {
  int used = 0;
  for (size_t s = 0; s < freq.size(); ++s) {
    if (freq[s] == 0) continue;
    ++used;
    if (lastUsed) *lastUsed = static_cast<int>(s);
  }
  return used;
}

std::vector<uint8_t> HuffmanLengths(const std::vector<uint32_t>& freq, int maxLength) {
  std::vector<uint8_t> lengths(freq.size(), 0);
  if (UsedSymbols(freq, nullptr) < 2) return lengths;
  // Flattening the frequencies until the tree fits costs a little ratio on
  // pathological blocks only; it keeps every tree complete, which decoders
  // insist on.
  std::vector<uint32_t> scaled = freq;
  for (;;) {
    std::vector<int> depth = TreeDepths(scaled);
    if (*std::max_element(depth.begin(), depth.end()) <= maxLength) {
      for (size_t s = 0; s < depth.size(); ++s) lengths[s] = static_cast<uint8_t>(depth[s]);
      return lengths;
    }
    for (auto& f : scaled)
      if (f) f = std::max<uint32_t>(1, f >> 1);
  }
}

std::vector<uint16_t> CanonicalCodes(const std::vector<uint8_t>& lengths) {
  int maxLength = 0;
  for (uint8_t l : lengths) maxLength = std::max<int>(maxLength, l);
  std::vector<uint32_t> count(maxLength + 2, 0), next(maxLength + 2, 0);
  for (uint8_t l : lengths)
    if (l) ++count[l];
  uint32_t code = 0;
  for (int len = 1; len <= maxLength; ++len) {
    code = (code + count[len - 1]) << 1;
    next[len] = code;
  }
  std::vector<uint16_t> codes(lengths.size(), 0);
  for (size_t s = 0; s < lengths.size(); ++s)
    if (lengths[s]) codes[s] = static_cast<uint16_t>(next[lengths[s]]++);
  return codes;
}

}  // namespace lh
