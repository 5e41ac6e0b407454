// Throughput of korvin-table's row path on raw calibration rows: each of
// 200,000 generated rows read with the units of its header, reduced (beta,
// Re, epsilon, the thermal correction, the measured C), evaluated for its
// taps and written; beside it the same number of reduced rows, for the cost
// of the reduction.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "table/read/column_mapping.h"
#include "table/read/fields.h"
#include "table/run/process_block.h"

namespace {

constexpr int kRows = 200000;

// The state wraps modulo 2^64. Shifting out 11 bits leaves 53, which a double holds exactly, so
// dividing by 2^53 gives a value from 0 up to but not including 1.
struct Lcg {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  double next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  }
};

constexpr std::string_view kRawHeader =
    "qm [kg/h],dp [mbar],p1 [bar],rho1,mu [cP],kappa,bore [mm],diameter [mm],"
    "temperature [degC],bore_material,pipe_material,taps";

std::string raw_rows() {
  Lcg g;
  const char* const taps[] = {"flange", "corner", "D-D/2"};
  std::string text;
  char line[200];
  for (int i = 0; i < kRows; ++i) {
    // Bores of 30 to 70 mm in a 102.26 mm pipe keep beta between about 0.29 and 0.68, and dp of at
    // most 500 mbar stays within a quarter of the lowest p1, 2 bar.
    std::snprintf(
        line, sizeof line, "%.2f,%.2f,%.3f,%.3f,%.4f,1.3,%.3f,102.26,%.1f,316,carbon steel,%s\n",
        1000 + 49000 * g.next(), 10 + 490 * g.next(), 2 + 58 * g.next(), 2 + 48 * g.next(),
        0.01 + 0.01 * g.next(), 30 + 40 * g.next(), 80 * g.next(), taps[i % 3]);
    text += line;
  }
  return text;
}

// The text has no header line; its column order must match the names BM_ReducedRows passes.
std::string reduced_rows() {
  Lcg g;
  std::string text;
  char line[128];
  for (int i = 0; i < kRows; ++i) {
    std::snprintf(line, sizeof line, "%.6g,%.6g,%.6g,%.5f\n", 0.3 + 0.4 * g.next(),
                  2 + 20 * g.next(), 1e4 * (1 + 999 * g.next()), 0.6 + 0.01 * g.next());
    text += line;
  }
  return text;
}

korvin::ColumnMapping mapping_of(std::string_view header) {
  korvin::ColumnMapping mapping;
  korvin::FieldList names;
  std::string error;
  // The names are read only if the split succeeds; either failure prints its error.
  if (!korvin::split_fields(header, names, error) ||
      !korvin::read_header(names.fields, mapping, error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
  }
  return mapping;
}

// Setup and header parsing stay outside the timed loop, and one output object serves every
// iteration.
void run_rows(benchmark::State& state, const std::string& rows, std::string_view header) {
  const korvin::TableSetup setup = korvin::make_setup(korvin::TableOptions{}, mapping_of(header));
  korvin::BlockOutput output;
  for (auto _ : state) {
    korvin::process_block(setup, rows, 2, output);
    benchmark::DoNotOptimize(output.out.data());
    // A rejected row ends the benchmark with an error, so a rate never counts rows that were
    // turned away.
    if (output.any_rejected) state.SkipWithError(output.err.substr(0, 200).c_str());
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_RawRows(benchmark::State& state) {
  // Static, so repeated calls by the library reuse the text.
  static const std::string rows = raw_rows();
  run_rows(state, rows, kRawHeader);
}

void BM_ReducedRows(benchmark::State& state) {
  static const std::string rows = reduced_rows();
  run_rows(state, rows, "beta,diameter,reynolds,measured");
}

BENCHMARK(BM_RawRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReducedRows)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
