// Reads profiles of 10,000 and 40,000 keys and prints two ratios: the load
// against a plain split of the same text into a hash map (the least any
// reader does), and the 40,000-key load against four 10,000-key loads, beside
// the same ratio of the plain split (a linear load stays close to it; a
// quadratic one gives about 4 times more).
#include <chrono>
#include <cstdio>
#include <string>
#include <unordered_map>

#include "profile_text.h"

namespace {

std::string ProfileOf(int keys) {
  os2p::prf::ProfileData data;
  for (int i = 0; i < keys; ++i)
    data.Set("Kestro", "Key" + std::to_string(i), "value number " + std::to_string(i));
  return os2p::prf::FormatProfile(data);
}

template <typename Fn>
double BestSeconds(Fn fn) {
  double best = 1e9;
  for (int round = 0; round < 5; ++round) {
    auto start = std::chrono::steady_clock::now();
    fn();
    std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
    if (took.count() < best) best = took.count();
  }
  return best;
}

size_t SplitIntoMap(const std::string& text) {
  std::unordered_map<std::string, std::string> map;
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    size_t eq = text.find('=', start);
    if (eq != std::string::npos && eq < end)
      map.emplace(text.substr(start, eq - start), text.substr(eq + 1, end - eq - 1));
    start = end + 1;
  }
  return map.size();
}

double Load(const std::string& text) {
  return BestSeconds([&] {
    os2p::prf::ProfileData data;
    if (!os2p::prf::ParseProfile(text, data)) std::fprintf(stderr, "profile not whole\n");
  });
}

}  // namespace

int main() {
  std::string small = ProfileOf(10000), large = ProfileOf(40000);
  double reference = BestSeconds([&] { SplitIntoMap(large); });
  double smallReference = BestSeconds([&] { SplitIntoMap(small); });
  double smallLoad = Load(small), largeLoad = Load(large);
  std::printf("profile load, 40000 keys: %.4f s; plain split into a map: %.4f s; ratio %.2f\n",
              largeLoad, reference, largeLoad / reference);
  std::printf("40000 keys against 4 x 10000 keys: ratio %.2f (the plain split: %.2f)\n",
              largeLoad / (4 * smallLoad), reference / (4 * smallReference));
  return 0;
}
