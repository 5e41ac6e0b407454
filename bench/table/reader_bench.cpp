// Nanoseconds per row of each step of the reader over a block of distinct
// rows as korvin-table's users write them (beta, diameter, Reynolds number,
// measured Cd; six significant digits, an exponent on the larger Reynolds
// numbers): the count of line ends, the line cutter, the field splitter,
// the number reader and the whole row.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "table/read/fields.h"
#include "table/read/number.h"
#include "table/read/read_row.h"
#include "table/run/block_reader.h"

namespace korvin {
namespace {

constexpr int kRows = 20000;

// fmt gives beta, diameter, Reynolds number and measured Cd in that order;
// run rows in a row share beta and D (a meter's sweep of R).
std::string rows_block(const char* fmt = "%.6g,%.6g,%.6g,%.5f\n", int run = 1) {
  std::uint64_t state = 0x9E3779B97F4A7C15ull;
  const auto uniform = [&state] {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  };
  std::string text;
  char line[96];
  double beta = 0;
  double diameter = 0;
  for (int i = 0; i < kRows; ++i) {
    if (i % run == 0) {
      beta = 0.2 + 0.55 * uniform();
      diameter = 2 + 34 * uniform();
    }
    const double reynolds = 1e4 * std::pow(10.0, 3 * uniform());
    const double measured = 0.59 + 0.03 * uniform();
    std::snprintf(line, sizeof line, fmt, beta, diameter, reynolds, measured);
    text += line;
  }
  return text;
}

std::vector<std::string_view> lines_of(std::string_view block) {
  std::vector<std::string_view> lines;
  for (std::size_t pos = 0; pos < block.size();) {
    const LineSpan span = find_line_end(block, pos);
    lines.push_back(block.substr(pos, span.content_end - pos));
    pos = span.next;
  }
  return lines;
}

void BM_CountLineEnds(benchmark::State& state) {
  const std::string block = rows_block();
  for (auto _ : state) benchmark::DoNotOptimize(count_line_ends(block));
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_FindLineEnds(benchmark::State& state) {
  const std::string block = rows_block();
  for (auto _ : state) {
    for (std::size_t pos = 0; pos < block.size(); pos = find_line_end(block, pos).next) {
      benchmark::DoNotOptimize(pos);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SplitFields(benchmark::State& state) {
  const std::string block = rows_block();
  const std::vector<std::string_view> lines = lines_of(block);
  FieldList fields;
  std::string error;
  for (auto _ : state) {
    for (const std::string_view line : lines) {
      benchmark::DoNotOptimize(split_fields(line, fields, error));
      benchmark::DoNotOptimize(fields.fields.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void BM_SplitPlainAscii(benchmark::State& state) {
  const std::string block = rows_block();
  const std::vector<std::string_view> lines = lines_of(block);
  FieldList fields;
  for (auto _ : state) {
    for (const std::string_view line : lines) {
      benchmark::DoNotOptimize(split_plain_ascii(line, Dialect{}, fields));
      benchmark::DoNotOptimize(fields.fields.data());
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Four numbers a row: six significant digits, or (range(0) 1) ten, as
// instruments log them.
void BM_ReadNumbers(benchmark::State& state) {
  const std::string block =
      state.range(0) == 0 ? rows_block() : rows_block("%.10g,%.10g,%.10g,%.10f\n");
  std::vector<std::string> texts;
  FieldList fields;
  std::string error;
  for (const std::string_view line : lines_of(block)) {
    split_fields(line, fields, error);
    for (const std::string_view f : fields.fields) texts.emplace_back(f);
  }
  for (auto _ : state) {
    for (const std::string& text : texts) {
      float value;
      double nearest;
      benchmark::DoNotOptimize(read_number(text, value, nearest));
      benchmark::DoNotOptimize(value);
      benchmark::DoNotOptimize(nearest);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

// Distinct rows, or (range(0) 1) runs of 100 rows that share beta and D.
void BM_ReadRows(benchmark::State& state) {
  const std::string block =
      state.range(0) == 0 ? rows_block() : rows_block("%.6g,%.6g,%.6g,%.5f\n", 100);
  const std::vector<std::string_view> lines = lines_of(block);
  const ColumnMapping mapping;  // no header: beta, diameter, reynolds, measured
  FieldList fields;
  std::string error;
  for (auto _ : state) {
    for (const std::string_view line : lines) {
      TableRow row;
      benchmark::DoNotOptimize(read_row(line, mapping, row, fields, error));
      benchmark::DoNotOptimize(row.beta);
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

BENCHMARK(BM_CountLineEnds);
BENCHMARK(BM_FindLineEnds);
BENCHMARK(BM_SplitFields);
BENCHMARK(BM_SplitPlainAscii);
BENCHMARK(BM_ReadNumbers)->Arg(0)->Arg(1);
BENCHMARK(BM_ReadRows)->Arg(0)->Arg(1);

}  // namespace
}  // namespace korvin

BENCHMARK_MAIN();
