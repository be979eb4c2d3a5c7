// compute_key_code and the NameIndex: lookups at the size of a big run and
// filling an index from empty.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "scan/name_index.h"

namespace novrak {
namespace {

// The distinct names of a big run: master list and BBS lists together.
constexpr std::size_t kRunNames = 12000;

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

std::vector<KeyCode> codes_of(const std::vector<NameKey>& keys) {
  std::vector<KeyCode> codes;
  codes.reserve(keys.size());
  for (const auto& key : keys) codes.push_back(compute_key_code(key));
  return codes;
}

void BM_ComputeKeyCode(benchmark::State& state) {
  const auto keys = make_keys(4096, 1);
  for (auto _ : state) {
    for (const auto& key : keys) benchmark::DoNotOptimize(compute_key_code(key));
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * keys.size()));
}
BENCHMARK(BM_ComputeKeyCode);

// Lookups in an index of kRunNames codes; the argument is the share of
// lookups (in percent) that find their code, as most entries of a BBS list do.
void BM_FindKey(benchmark::State& state) {
  const auto stored = codes_of(make_keys(kRunNames, 2));
  NameIndex index;
  for (KeyCode code : stored) {
    if (!index.find_key(code)) index.add_key(code);
  }
  const auto absent = codes_of(make_keys(4096, 3));
  std::mt19937 random(4);
  std::vector<KeyCode> lookups;
  for (std::size_t i = 0; i < 4096; ++i) {
    const bool hit = static_cast<long>(random() % 100) < state.range(0);
    lookups.push_back(hit ? stored[random() % stored.size()] : absent[i]);
  }
  std::size_t found = 0;
  for (auto _ : state) {
    for (KeyCode code : lookups) found += index.find_key(code);
  }
  benchmark::DoNotOptimize(found);
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * lookups.size()));
}
BENCHMARK(BM_FindKey)->Arg(90)->Arg(0);

// A whole run's worth of new names: find_key, then add_key, from empty.
void BM_FillIndex(benchmark::State& state) {
  const auto codes = codes_of(make_keys(kRunNames, 5));
  for (auto _ : state) {
    NameIndex index;
    for (KeyCode code : codes) {
      if (!index.find_key(code)) index.add_key(code);
    }
    benchmark::DoNotOptimize(index.size());
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * codes.size()));
}
BENCHMARK(BM_FillIndex);

}  // namespace
}  // namespace novrak
