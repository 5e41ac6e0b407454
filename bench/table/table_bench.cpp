// Throughput of korvin-table's row path (process_block: read, evaluate,
// write) on 1,000,000 generated rows, cut into blocks by the run's own
// BlockReader and held in memory:
//   distinct: every row differs in beta, D and R, so nothing is cached;
//   shared:   runs of 100 rows share beta and D and sweep R;
//   and the distinct rows again, written as JSON Lines, and read from
//   semicolons with decimal commas, and from JSON Lines objects;
//   flow:     raw gas-meter rows without qm, each solved for the mass flow by
//             every equation (each row its own meter).
// `table_bench --generate=distinct|shared|flow FILE [ROWS]` writes the same rows
// (ROWS of them, 1,000,000 by default) to FILE, for timing the real binary.
// The rows are written as they are made, so a file of any size fits.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "table/run/block_reader.h"
#include "table/run/process_block.h"

namespace {

constexpr int kRows = 1000000;
constexpr std::size_t kChunk = 1 << 16;

// A small fixed generator, so that every run sees the same rows.
struct Lcg {
  std::uint64_t state = 0x2545F4914F6CDD1Dull;
  double next() {
    state = state * 6364136223846793005ull + 1442695040888963407ull;
    return static_cast<double>(state >> 11) / 9007199254740992.0;
  }
};

// Calls emit with the text of the rows, a header first, in pieces of at most
// about kChunk bytes.
template <class Emit>
void generate(bool shared, long long rows, Emit&& emit) {
  Lcg g;
  std::string text = "beta,diameter,reynolds,measured\n";
  text.reserve(kChunk + 128);
  double beta = 0, diameter = 0;
  char line[128];
  for (long long i = 0; i < rows; ++i) {
    if (!shared || i % 100 == 0) {
      beta = 0.2 + 0.55 * g.next();
      diameter = 1.0 + 23.0 * g.next();
    }
    const double reynolds = 1e4 * std::pow(1e3, g.next());
    const double measured = 0.6 + 0.01 * (g.next() - 0.5);
    std::snprintf(line, sizeof line, "%.6g,%.6g,%.6g,%.5f\n", beta, diameter, reynolds, measured);
    text += line;
    if (text.size() >= kChunk) {
      emit(text);
      text.clear();
    }
  }
  emit(text);
}

// Raw rows without a flow: dp (Pa), p1 (Pa), kappa, rho1, mu, bore and
// diameter (in).
template <class Emit>
void generate_flow(long long rows, Emit&& emit) {
  Lcg g;
  std::string text = "dp,p1,kappa,rho1,mu,bore,diameter\n";
  text.reserve(kChunk + 128);
  char line[160];
  for (long long i = 0; i < rows; ++i) {
    const double diameter = 2.0 + 22.0 * g.next();
    const double bore = (0.2 + 0.5 * g.next()) * diameter;
    const double dp = 1e3 * std::pow(100.0, g.next());
    const double rho1 = 5 + 55 * g.next();
    std::snprintf(line, sizeof line, "%.6g,5e6,1.3,%.5g,1.1e-5,%.6g,%.6g\n", dp, rho1, bore,
                  diameter);
    text += line;
    if (text.size() >= kChunk) {
      emit(text);
      text.clear();
    }
  }
  emit(text);
}

std::string generate_flow() {
  std::string all;
  all.reserve(static_cast<std::size_t>(kRows) * 48);
  generate_flow(kRows, [&](const std::string& text) { all += text; });
  return all;
}

std::string generate(bool shared) {
  std::string all;
  all.reserve(static_cast<std::size_t>(kRows) * 40);
  generate(shared, kRows, [&](const std::string& text) { all += text; });
  return all;
}

int write_rows(std::string_view kind, const char* path, const char* count) {
  if (kind != "distinct" && kind != "shared" && kind != "flow") return 2;
  char* end = nullptr;
  const long long rows = count == nullptr ? kRows : std::strtoll(count, &end, 10);
  if (rows <= 0 || (end != nullptr && *end != '\0')) return 2;
  std::FILE* f = std::fopen(path, "wb");
  if (f == nullptr) return 1;
  bool ok = true;
  const auto put = [&](const std::string& text) {
    ok = ok && std::fwrite(text.data(), 1, text.size(), f) == text.size();
  };
  if (kind == "flow") {
    generate_flow(rows, put);
  } else {
    generate(kind == "shared", rows, put);
  }
  return std::fclose(f) == 0 && ok ? 0 : 1;
}

struct Block {
  std::string text;
  long long first_line;
};

// The rows as the run's reader cuts them, the header line aside.
std::vector<Block> blocks_of(const std::string& input) {
  std::FILE* f = std::tmpfile();
  std::fwrite(input.data(), 1, input.size(), f);
  std::fflush(f);
  std::rewind(f);
  korvin::BlockReader reader(fileno(f), {}, 1, {korvin::kTableBlockSize, korvin::kMaxLineLength});
  std::vector<Block> blocks;
  Block b;
  while (reader.next(b.text, b.first_line)) blocks.push_back(b);
  std::fclose(f);
  const std::size_t header_end = blocks.front().text.find('\n') + 1;
  blocks.front().text.erase(0, header_end);
  ++blocks.front().first_line;
  return blocks;
}

// The header of the generated rows decides the columns, as in a run.
korvin::ColumnMapping header_mapping(const std::string& input, char separator, std::string& error) {
  korvin::ColumnMapping mapping;
  mapping.header = true;
  mapping.field_count = 4;
  const std::string_view header(input.data(), input.find('\n'));
  std::vector<std::string_view> names;
  for (std::size_t start = 0;;) {
    const std::size_t end = header.find(separator, start);
    names.push_back(header.substr(start, end - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  korvin::read_header(names, mapping, error);
  return mapping;
}

void run_blocks(benchmark::State& state, const std::string& input, korvin::OutputFormat format,
                const korvin::ColumnMapping& mapping) {
  const std::vector<Block> blocks = blocks_of(input);
  korvin::TableOptions options;
  options.format = format;
  const korvin::TableSetup setup = korvin::make_setup(options, mapping);
  korvin::BlockOutput output;
  for (auto _ : state) {
    for (const Block& b : blocks) {
      korvin::process_block(setup, b.text, b.first_line, output);
      benchmark::DoNotOptimize(output.out.data());
      if (output.any_rejected) state.SkipWithError("rows rejected");
    }
  }
  state.SetItemsProcessed(state.iterations() * kRows);
}

void run_blocks(benchmark::State& state, const std::string& input,
                korvin::OutputFormat format = korvin::OutputFormat::kCsv) {
  std::string error;
  const korvin::ColumnMapping mapping = header_mapping(input, ',', error);
  if (!error.empty()) state.SkipWithError(error.c_str());
  run_blocks(state, input, format, mapping);
}

void BM_DistinctRows(benchmark::State& state) {
  static const std::string input = generate(false);
  run_blocks(state, input);
}

void BM_RowsSharingBetaAndD(benchmark::State& state) {
  static const std::string input = generate(true);
  run_blocks(state, input);
}

// The distinct rows written as JSON Lines.
void BM_DistinctRowsAsJsonLines(benchmark::State& state) {
  static const std::string input = generate(false);
  run_blocks(state, input, korvin::OutputFormat::kJsonLines);
}

// The distinct rows as a German spreadsheet writes them.
void BM_DistinctRowsWithDecimalCommas(benchmark::State& state) {
  static const std::string input = [] {
    std::string text = generate(false);
    for (char& c : text) c = c == ',' ? ';' : c == '.' ? ',' : c;
    return text;
  }();
  std::string error;
  korvin::ColumnMapping mapping = header_mapping(input, ';', error);
  mapping.line.dialect.separator = ';';
  mapping.line.decimal_comma = true;
  run_blocks(state, input, korvin::OutputFormat::kCsv, mapping);
}

// The distinct rows as JSON Lines objects, as pandas writes them.
void BM_DistinctRowsFromJsonLines(benchmark::State& state) {
  static const std::string input = [] {
    const std::string csv = generate(false);
    std::string text = csv.substr(0, csv.find('\n') + 1);
    const char* const keys[] = {"{\"beta\":", ",\"diameter\":", ",\"reynolds\":", ",\"measured\":"};
    for (std::size_t at = text.size(); at < csv.size();) {
      const std::size_t end = csv.find('\n', at);
      std::string_view line(csv.data() + at, end - at);
      for (const char* key : keys) {
        const std::size_t comma = std::min(line.find(','), line.size());
        text += key;
        text += line.substr(0, comma);
        line.remove_prefix(std::min(comma + 1, line.size()));
      }
      text += "}\n";
      at = end + 1;
    }
    return text;
  }();
  std::string error;
  korvin::ColumnMapping mapping = header_mapping(input, ',', error);
  mapping.line.json_lines = true;
  mapping.line.keys = {"beta", "diameter", "reynolds", "measured"};
  run_blocks(state, input, korvin::OutputFormat::kCsv, mapping);
}

// Raw rows solved for the mass flow by every equation.
void BM_FlowRows(benchmark::State& state) {
  static const std::string input = generate_flow();
  run_blocks(state, input);
}

BENCHMARK(BM_DistinctRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FlowRows)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistinctRowsWithDecimalCommas)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistinctRowsFromJsonLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DistinctRowsAsJsonLines)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_RowsSharingBetaAndD)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  if ((argc == 3 || argc == 4) && std::strncmp(argv[1], "--generate=", 11) == 0) {
    return write_rows(argv[1] + 11, argv[2], argc == 4 ? argv[3] : nullptr);
  }
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
