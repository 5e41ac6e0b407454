#pragma once
// The row pipeline of korvin-table: CSV lines in, rows (CSV, TSV or JSON
// Lines) or a residual summary out, with the same equation routines as the
// interactive program.
//
// The start of the input decides, once, whether it is text (input_check.h)
// and how its columns are laid out (layout.h): the first line that is not
// blank or a '#' comment is a header when none of its fields reads as a
// number. After that every line is read on its own with that layout. Line
// ends are LF, CRLF or a lone CR; fields follow RFC 4180 (fields.h). It
// streams: table_feed takes input in chunks of any size and holds at most one
// line of it.
//   "0.35, 4.00001, 200000\r\n" -> "0.35,4.00001,2e+05,,0.5998782,...,0,0\n"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/fields.h"
#include "table/input_check.h"
#include "table/layout.h"
#include "table/plot_sample.h"
#include "table/row_writer.h"

inline constexpr std::string_view kTableHeader =
    "beta,diameter,reynolds,measured,cd_api1990,cd_api1985,cd_asme1984,residual_api1990,"
    "residual_api1985,residual_asme1984,status_api1990,status_api1985_asme1984\n";
inline constexpr std::string_view kSummaryHeader = "equation,count,mean,stddev,min,max\n";

// Longer lines are rejected unread, so that memory stays bounded.
inline constexpr std::size_t kMaxLineLength = 65536;

// The shortest decimal of an input field, digits * 10^exponent, where the
// reader saw that its text is one (digits 0: not known).
struct FieldDecimal {
  std::uint32_t digits = 0;
  int exponent = 0;
};

struct TableRow {
  float beta = 0;
  float diameter = 0;  // inches
  float reynolds = 0;
  float measured = 0;
  bool has_measured = false;
  FieldDecimal decimal[kInputFieldCount] = {};
};

enum class NumberRead { kOk, kNotNumber, kBeyondSingle };

// A plain decimal with optional sign and exponent, C locale, read to the
// nearest single. A magnitude too small for a single reads as zero; one too
// large is kBeyondSingle. "inf", "nan", hexadecimal and blanks are kNotNumber.
NumberRead read_number(std::string_view text, float& value);

// Empty, NA, N/A, NaN or null in any case: a value that is not there.
bool is_missing_value(std::string_view field);

// kHeader and kBadHeader come only from read_first_line.
enum class LineKind { kSkipped, kHeader, kBadHeader, kData, kBad };

// Reads one line, without its line end, with the given layout: a blank line,
// a '#' comment or a row of empty fields is kSkipped. On kData, fields holds
// the fields of the line (for the carried columns). For kBad, error says what
// is wrong, e.g. "diameter \"1e39\" is beyond single precision".
LineKind read_row(std::string_view line, const TableLayout& layout, TableRow& row,
                  FieldList& fields, std::string& error);

// The first line that is not skipped decides the layout: a header sets it
// from its names (kHeader), or cannot be used (kBadHeader, error says why);
// any other line leaves it positional and is read as a row (kData or kBad).
LineKind read_first_line(std::string_view line, TableLayout& layout, TableRow& row,
                         FieldList& fields, std::string& error);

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

// The names of the output columns: the computed ones (those of kTableHeader),
// then the carried ones of the layout.
std::vector<std::string> output_names(const TableLayout& layout);

// The cells of an output row in the columns of output_names(layout). Reals
// are the shortest text that reads back to the same single; a missing
// measured Cd, a rejected Cd and a residual that could not be formed are
// empty. Carried cells are views into fields.
void row_cells(const TableLayout& layout, const TableRow& row, const RowResult& result,
               const FieldList& fields, std::vector<Cell>& cells);

// Appends the row as CSV in the columns of kTableHeader, with its line end.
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

// The columns of kSummaryHeader (a header line for CSV and TSV) and one record
// per equation: count, mean, sample standard deviation (empty below two
// residuals), minimum and maximum.
void write_summary(const Summary& summary, OutputFormat format, std::string& out);

struct TableRun {
  bool summary = false;
  bool plot = false;   // keep the points of the residual plot in plot_points
  TableLayout layout;  // set format before table_begin; the columns come from the input
  bool layout_decided = false;
  std::vector<std::string> names;  // of the output columns, once the layout is decided
  long long line_number = 0;
  bool any_rejected = false;
  bool stopped = false;  // the input was refused as a whole: nothing more is read
  bool input_checked = false;
  std::size_t input_check_length = kInputCheckLength;  // shorter only to test the seam
  std::string input_start;                             // held until it can be checked
  bool line_too_long = false;
  bool after_cr = false;  // the last chunk ended with CR: a LF next ends no other line
  std::string partial_line;
  FieldList fields;         // reused from line to line
  std::vector<Cell> cells;  // reused from line to line
  Summary totals;
  PlotSample plot_points;
};

// table_begin readies the run; table_feed evaluates every line that the chunk
// completes, and writes the header of the rows once the layout is known;
// table_end evaluates a last line without line end and writes the summary.
// Rows go to out, messages "korvin-table: line N: <what is wrong>\n" to err.
// When the input is refused as a whole (not text, or a header that cannot be
// used), stopped is set, err says why and no row has been written.
void table_begin(TableRun& run, std::string& out);
void table_feed(TableRun& run, std::string_view chunk, std::string& out, std::string& err);
void table_end(TableRun& run, std::string& out, std::string& err);
