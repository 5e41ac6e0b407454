#pragma once
// The row pipeline of korvin-table: CSV lines in, CSV rows or a residual
// summary out, with the same equation routines as the interactive program.
// Input rows are beta,diameter,reynolds[,measured]; blanks around fields,
// CRLF, blank lines and lines starting with '#' are accepted, and a first line
// whose first field is a word (not a number, nor text that starts like one)
// is a header. It streams: table_feed takes input in chunks of any size and
// holds at most one line of it.
//   "0.35, 4.00001, 200000\r\n" -> "0.35,4.00001,2e+05,,0.5998782,...,0,0\n"

#include <cstdint>
#include <string>
#include <string_view>

inline constexpr std::string_view kTableHeader =
    "beta,diameter,reynolds,measured,cd_api1990,cd_api1985,cd_asme1984,residual_api1990,"
    "residual_api1985,residual_asme1984,status_api1990,status_api1985_asme1984\n";
inline constexpr std::string_view kSummaryHeader = "equation,count,mean,stddev,min,max\n";

// Longer lines are rejected unread, so that memory stays bounded.
inline constexpr std::size_t kMaxLineLength = 65536;

struct TableRow {
  float beta = 0;
  float diameter = 0;
  float reynolds = 0;
  float measured = 0;
  bool has_measured = false;
};

enum class NumberRead { kOk, kNotNumber, kBeyondSingle };

// A plain decimal with optional sign and exponent, C locale, read to the
// nearest single. A magnitude too small for a single reads as zero; one too
// large is kBeyondSingle. "inf", "nan", hexadecimal and blanks are kNotNumber.
NumberRead read_number(std::string_view text, float& value);

enum class LineKind { kSkipped, kHeader, kData, kBad };

// Reads one line, without its '\n' (a trailing '\r' is dropped). first_content
// says that no data row or header came before it. For kBad, error says what is
// wrong, e.g. "diameter \"1e39\" is beyond single precision".
LineKind read_row(std::string_view line, bool first_content, TableRow& row, std::string& error);

enum EquationIndex { kApi1990, kApi1985, kAsme1984, kEquationCount };

struct RowResult {
  float cd[kEquationCount] = {};
  bool has_cd[kEquationCount] = {};
  float residual[kEquationCount] = {};
  bool has_residual[kEquationCount] = {};
  std::int16_t status_api1990 = 0;
  std::int16_t status_api1985_asme1984 = 0;
};

// Runs both equations (tap code 1) and forms the residuals against the
// measured Cd, or against the API 1990 Cd when the row has none.
RowResult evaluate_row(const TableRow& row);

// Appends the row in the columns of kTableHeader, with its line end. Reals are
// the shortest text that reads back to the same single; a missing measured Cd,
// a rejected Cd and a residual that could not be formed are empty fields.
void write_row(const TableRow& row, const RowResult& result, std::string& out);

struct ResidualStats {
  long long count = 0;
  long double mean = 0;
  long double sum_squares = 0;  // of the deviations from the running mean
  float min = 0;
  float max = 0;
};

// Residual statistics per equation, over the rows that have a measured Cd.
struct Summary {
  ResidualStats stats[kEquationCount];
};

void add_to_summary(Summary& summary, const TableRow& row, const RowResult& result);

// Adds the statistics of the rows that follow those of into (the pairwise
// update of Chan, Golub and LeVeque): parts of a file merged in order give
// the same figures however the parts were evaluated.
void merge_stats(ResidualStats& into, const ResidualStats& later);
void merge_summary(Summary& into, const Summary& later);

// kSummaryHeader and one row per equation: count, mean, sample standard
// deviation (empty below two residuals), minimum and maximum.
void write_summary(const Summary& summary, std::string& out);

struct TableRun {
  bool summary = false;
  long long line_number = 0;
  bool content_seen = false;
  bool any_rejected = false;
  bool line_too_long = false;
  std::string partial_line;
  Summary totals;
};

// table_begin writes the header of the rows (nothing for a summary);
// table_feed evaluates every line that the chunk completes; table_end
// evaluates a last line without line end and writes the summary. Rows go to
// out, messages "korvin-table: line N: <what is wrong>\n" to err.
void table_begin(TableRun& run, std::string& out);
void table_feed(TableRun& run, std::string_view chunk, std::string& out, std::string& err);
void table_end(TableRun& run, std::string& out, std::string& err);
