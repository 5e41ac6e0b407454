#pragma once
// The residual statistics of korvin-table --summary: per equation a running
// update per part of the input, parts merged in input order, written as one
// record per equation.
//   csv: equation,count,mean,stddev,min,max,rms
//        api1990,2,0.7008381,0.6681319,0.22839755,1.1732787,...

#include <string>

#include "table/evaluate/evaluate_row.h"
#include "table/read/read_row.h"
#include "table/write/record_format.h"

namespace korvin {

struct ResidualStats {
  long long count = 0;
  long double mean = 0;
  long double sum_squares = 0;  // of the deviations from the running mean
  double min = 0;
  double max = 0;
};

// Residual statistics per equation, over the rows that have a measured Cd;
// for solved rows, those of the differences from the base equation.
struct Summary {
  ResidualStats stats[kAllEquations];
};

void add_to_summary(Summary& summary, const TableRow& row, const RowResult& result);

// What one row adds to the summary: per equation its residual, or for a
// solved row its difference from the base equation, where it has one.
struct SummaryValues {
  double value[kAllEquations];
  unsigned present = 0;  // bit e: equation e has one
};
SummaryValues summary_values(const TableRow& row, const RowResult& result);
void add_to_summary(Summary& summary, const SummaryValues& values);

// One residual more, after those of stats (Welford's update). Added one by
// one in input order, the figures do not depend on how the input was cut.
void add_residual(ResidualStats& stats, double residual);

// Adds the statistics of the rows that follow those of into (the pairwise
// update of Chan, Golub and LeVeque): parts of a file merged in order give
// the same figures however the parts were evaluated.
void merge_stats(ResidualStats& into, const ResidualStats& later);
void merge_summary(Summary& into, const Summary& later);

// A header line for CSV and TSV and one record per equation: count, mean,
// sample standard deviation (empty below two residuals), minimum, maximum
// and root mean square, in the precision of the equation.
void write_summary(const Summary& summary, const RecordStyle& style, std::string& out);
inline void write_summary(const Summary& summary, OutputFormat format, std::string& out) {
  write_summary(summary, RecordStyle{format, {}}, out);
}

}  // namespace korvin
