// Reading a generated CSV file of 100,000 records of 10 fields, some quoted,
// with the delimited reader: records per second.
#include "pipeline/files/delimited_reader.h"

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr long kRecords = 100000;
constexpr int kFields = 10;

std::string writeRecords() {
  // mkstemp overwrites the X's in place, so this must be a writable array, and it holds the real
  // name when returned. The file stays until the caller removes it.
  char path[] = "/tmp/vorn_bench_delimited_XXXXXX";
  int descriptor = mkstemp(path);
  FILE *file = fdopen(descriptor, "w");
  for (int field = 0; field < kFields; ++field) std::fprintf(file, "%scolumn%d", field ? "," : "", field);
  std::fputc('\n', file);
  for (long record = 0; record < kRecords; ++record) {
    for (int field = 0; field < kFields; ++field) {
      // Fields 2, 5 and 8 are quoted and hold a comma and doubled quotes: record 7 gets ,"Street
      // 7, ""B""" there. Field 0 never takes this branch, so the leading comma can be fixed.
      if (field % 3 == 2)
        std::fprintf(file, ",\"Street %ld, \"\"B\"\"\"", record);
      else
        std::fprintf(file, "%sVALUE%ld", field ? "," : "", record * kFields + field);
    }
    std::fputc('\n', file);
  }
  std::fclose(file);
  return path;
}

void BM_ReadDelimited(benchmark::State &state) {
  const std::string path = writeRecords();
  for (auto _ : state) {
    vorn::pipeline::DelimitedReader reader(path);
    vorn::pipeline::DelimitedRecord record;
    long records = 0;
    while (reader.next(record)) ++records;
    benchmark::DoNotOptimize(records);
  }
  // The header line is not counted among the items.
  state.SetItemsProcessed(state.iterations() * kRecords);
  std::remove(path.c_str());
}
BENCHMARK(BM_ReadDelimited)->Unit(benchmark::kMillisecond);

}  // namespace
