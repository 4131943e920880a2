// Decoding fields from UTF-8 to the library's Windows-1252 text: fields per
// second for plain ASCII, accented names the code page holds, and names
// whose letters it lacks (transliterated).
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "pipeline/text/library_text.h"

namespace {

// One iteration decodes the whole list, with a codec and report built before timing and kept for
// all iterations.
void decodeFields(benchmark::State &state, const std::vector<std::string> &fields) {
  vorn::pipeline::TextCodec codec;
  vorn::pipeline::DecodeReport report;
  for (auto _ : state)
    for (const std::string &field : fields) benchmark::DoNotOptimize(codec.toLibraryText(field, 1, report));
  // Six fields over 1,000 iterations count as 6,000 items.
  state.SetItemsProcessed(state.iterations() * static_cast<long>(fields.size()));
}

void BM_AsciiFields(benchmark::State &state) {
  decodeFields(state, {"JOHN", "SMITH", "1234 MAIN STREET", "SPRINGFIELD", "19750412", "MARY ANN"});
}

void BM_HeldAccentedNames(benchmark::State &state) {
  decodeFields(state, {"Jos\u00e9", "M\u00fcller", "Fran\u00e7ois", "Bj\u00f6rk", "Stra\u00dfe", "\u00c5sa"});
}

void BM_TransliteratedNames(benchmark::State &state) {
  decodeFields(state, {"\u0141ukasz", "Erd\u0151s", "\u0218tefan", "Dvo\u0159\u00e1k", "\u0110or\u0111e", "Ko\u0107"});
}

void BM_FromLibraryText(benchmark::State &state) {
  // These are single Windows-1252 bytes. A hex escape swallows any hex digits after it, so a name
  // with a to f or a digit next needs its literal split there.
  const std::vector<std::string> fields = {"Jos\xe9", "M\xfcller", "SMITH", "Fran\xe7ois", "1234 MAIN STREET"};
  for (auto _ : state)
    for (const std::string &field : fields) benchmark::DoNotOptimize(vorn::pipeline::fromLibraryText(field));
  state.SetItemsProcessed(state.iterations() * static_cast<long>(fields.size()));
}

BENCHMARK(BM_AsciiFields);
BENCHMARK(BM_HeldAccentedNames);
BENCHMARK(BM_TransliteratedNames);
BENCHMARK(BM_FromLibraryText);

}  // namespace
