// The NameIndex: lookups at the size of a big run and at its capacity, and
// filling an index from empty.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "scan/name_index.h"

namespace novrak {
namespace {

// The distinct names of a big run: master list and BBS lists together.
constexpr std::size_t kRunNames = 12000;

// Distinct names of 3 to 8 letters with the extension ZIP.
std::vector<NameKey> make_keys(std::size_t count, std::uint32_t seed) {
  std::mt19937 random(seed);
  std::vector<NameKey> keys(count);
  for (auto& key : keys) {
    key.bytes.fill(' ');
    const std::size_t length = 3 + random() % 6;
    for (std::size_t i = 0; i < length; ++i) key.bytes[i] = static_cast<char>('A' + random() % 26);
    key.bytes[length] = '.';
    key.bytes[length + 1] = 'Z';
    key.bytes[length + 2] = 'I';
    key.bytes[length + 3] = 'P';
  }
  return keys;
}

// Lookups in an index of range(1) names; range(0) is the share of lookups
// (in percent) that find their name, as most entries of a BBS list do.
void BM_FindKey(benchmark::State& state) {
  const auto stored = make_keys(static_cast<std::size_t>(state.range(1)), 2);
  NameIndex index;
  for (const NameKey& key : stored) {
    if (!index.find_key(key)) index.add_key(key);
  }
  const auto absent = make_keys(4096, 3);
  std::mt19937 random(4);
  std::vector<NameKey> lookups;
  for (std::size_t i = 0; i < 4096; ++i) {
    const bool hit = static_cast<long>(random() % 100) < state.range(0);
    lookups.push_back(hit ? stored[random() % stored.size()] : absent[i]);
  }
  std::size_t found = 0;
  for (auto _ : state) {
    for (const NameKey& key : lookups) found += index.find_key(key);
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lookups.size()));
}
BENCHMARK(BM_FindKey)
    ->Args({90, kRunNames})
    ->Args({0, kRunNames})
    ->Args({90, NameIndex::kCapacity})
    ->Args({0, NameIndex::kCapacity});

// A whole run's worth of new names: find_key, then add_key, from empty.
void BM_FillIndex(benchmark::State& state) {
  const auto keys = make_keys(static_cast<std::size_t>(state.range(0)), 5);
  for (auto _ : state) {
    NameIndex index;
    for (const NameKey& key : keys) {
      if (!index.find_key(key)) index.add_key(key);
    }
    benchmark::DoNotOptimize(index.size());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(BM_FillIndex)->Arg(kRunNames)->Arg(NameIndex::kCapacity);

}  // namespace
}  // namespace novrak
