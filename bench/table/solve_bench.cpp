// What solving a row costs against evaluating its C once: 4096 random water
// and gas meters (D 2 to 24 in, beta 0.2 to 0.7, dp 1 to 100 kPa), every one
// with its own beta and D, so that no equation's kept terms help.
//   evaluate/<eq>: C once, at the meter's Re;
//   flow/<eq>, dp/<eq>, bore/<eq>: the mass flow from dp, dp from the
//   flow, the bore from both.

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "table/evaluate/solve_flow.h"

namespace {

using korvin::FlowEquation;
using korvin::FlowSolution;
using korvin::Meter;

// One meter with a consistent set of flow values: qm and reynolds are solved from beta and dp, so
// each benchmark can take some as input and solve for another.
struct Row {
  Meter meter;
  double beta, dp, qm, reynolds;
};

// Built on the first call and then shared, so every equation and every kind of solve sees the same
// rows.
const std::vector<Row>& rows() {
  static const std::vector<Row> all = [] {
    std::vector<Row> out;
    std::uint64_t state = 0x9E3779B97F4A7C15ull;
    auto next = [&] {
      state = state * 6364136223846793005ull + 1442695040888963407ull;
      return static_cast<double>(state >> 11) / 9007199254740992.0;
    };
    for (int i = 0; i < 4096; ++i) {
      Row r;
      r.meter.diameter_in = 2 + 22 * next();
      // The meter carries its diameter in both units, and they must agree: 2 in is 0.0508 m.
      r.meter.diameter_m = r.meter.diameter_in * 0.0254;
      // Even rows are liquids and keep the default expansion; odd rows are gases and set one, so
      // half of the solves include it.
      if (i % 2 == 0) {
        r.meter.rho1 = 700 + 300 * next();
        r.meter.mu = 1e-3 * (0.5 + 2.5 * next());
      } else {
        r.meter.rho1 = 5 + 50 * next();
        r.meter.mu = 1.2e-5;
        r.meter.expansion = {korvin::Expansion::Form::kIso2003, 1.3, 2e6, false};
      }
      r.beta = 0.2 + 0.5 * next();
      // Spread evenly in the logarithm: a draw of 0.5 gives 10 kPa, the middle of 1 to 100 kPa on
      // that scale.
      r.dp = 1e3 * std::pow(100.0, next());
      // ISO 2003 supplies the flow and Re whichever equation is timed later, so all equations
      // start from equal inputs.
      const FlowSolution s = solve_mass_flow(FlowEquation::kIso2003, r.meter, r.beta, r.dp);
      r.qm = s.qm;
      r.reynolds = s.reynolds;
      out.push_back(r);
    }
    return out;
  }();
  return all;
}

template <typename Step>
void over_rows(benchmark::State& state, const Step& step) {
  // Fetched before the loop, so generating the rows is not timed.
  const std::vector<Row>& all = rows();
  std::size_t i = 0;
  for (auto _ : state) {
    // One iteration handles one row, so the reported time is per solve; the index wraps after the
    // last row.
    benchmark::DoNotOptimize(step(all[i]));
    if (++i == all.size()) i = 0;
  }
  state.SetItemsProcessed(state.iterations());
}

void evaluate(benchmark::State& state, FlowEquation e) {
  over_rows(state, [e](const Row& r) {
    double cd = 0;
    std::string why;
    korvin::equation_cd(e, r.meter, r.beta, r.reynolds, cd, why);
    return cd;
  });
}

void flow(benchmark::State& state, FlowEquation e) {
  over_rows(state, [e](const Row& r) { return solve_mass_flow(e, r.meter, r.beta, r.dp).qm; });
}

void dp(benchmark::State& state, FlowEquation e) {
  over_rows(state,
            [e](const Row& r) { return solve_differential_pressure(e, r.meter, r.beta, r.qm).dp; });
}

void bore(benchmark::State& state, FlowEquation e) {
  // The generated betas, 0.2 to 0.7, lie inside the 0.15 to 0.75 passed here.
  over_rows(state,
            [e](const Row& r) { return solve_bore(e, r.meter, r.qm, r.dp, 0.15, 0.75).beta; });
}

// Registers four benchmarks per equation, 16 in all, with names such as "bore/iso2003" that a
// filter can select by solve or by equation.
void register_all() {
  const struct {
    FlowEquation e;
    const char* name;
  } equations[] = {{FlowEquation::kApi1990, "api1990"},
                   {FlowEquation::kApi1985, "api1985"},
                   {FlowEquation::kAsme1984, "asme1984"},
                   {FlowEquation::kIso2003, "iso2003"}};
  for (const auto& q : equations) {
    const std::string name = q.name;
    benchmark::RegisterBenchmark(("evaluate/" + name).c_str(), evaluate, q.e);
    benchmark::RegisterBenchmark(("flow/" + name).c_str(), flow, q.e);
    benchmark::RegisterBenchmark(("dp/" + name).c_str(), dp, q.e);
    benchmark::RegisterBenchmark(("bore/" + name).c_str(), bore, q.e);
  }
}

}  // namespace

int main(int argc, char** argv) {
  // Registration has to come before the run, which covers only what is registered by then.
  register_all();
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
