// Decodes every entry of the asset table, as the host does on request, and prints the table's
// size and the time to decode all entries (median of runs).
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "pendalo/host/asset_table.hpp"

int main() {
  using namespace pendalo::host;
  std::size_t packed = 0;
  std::size_t plain = 0;
  for (const auto& entry : embedded_assets()) {
    packed += entry.compressed.size();
    plain += get_asset(entry.path).value().bytes.size();
  }
  std::vector<double> runs;
  for (int run = 0; run < 21; ++run) {
    auto start = std::chrono::steady_clock::now();
    for (const auto& entry : embedded_assets()) {
      if (!get_asset(entry.path)) return 1;
    }
    runs.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
  }
  std::sort(runs.begin(), runs.end());
  std::printf("%zu %zu %.2f %.2f %.2f\n", packed, plain, runs[runs.size() / 2], runs.front(),
              runs.back());
  return 0;
}
