#pragma once
// The row pipeline of korvin-table: CSV lines in, rows (CSV, TSV or JSON
// Lines) or a residual summary out, with the same equation routines as the
// interactive program and the ISO 5167-2:2003 equation beside them, each
// point checked against every equation's published limits (limits.h).
//
// The start of the input decides, once, whether it is text (input_check.h)
// and how its columns are laid out (layout.h): the first line that is not
// blank or a '#' comment is a header when none of its fields reads as a
// number. After that every line is read on its own with that layout. Line
// ends are LF, CRLF or a lone CR; fields follow RFC 4180 (fields.h). It
// streams: table_feed takes input in chunks of any size and holds at most one
// line of it.
//   "0.35, 4.00001, 200000\r\n" -> "0.35,4.00001,2e+05,,0.5998782,...,0,0,,,,,0.5\n"
// The parts: read_row.cpp (numbers, rows), evaluate_row.cpp, write_row.cpp
// (the output columns), summary.cpp, and table.cpp (the stream of lines).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "table/fields.h"
#include "table/input_check.h"
#include "table/layout.h"
#include "table/plot/plot_sample.h"
#include "table/row_writer.h"

inline constexpr std::string_view kTableHeader =
    "beta,diameter,reynolds,measured,cd_api1990,cd_api1985,cd_asme1984,cd_iso2003,"
    "residual_api1990,residual_api1985,residual_asme1984,residual_iso2003,status_api1990,"
    "status_api1985_asme1984,limits_api1990,limits_api1985,limits_asme1984,limits_iso2003,"
    "uncertainty_iso2003\n";
// With the diameter in millimetres the second column is diameter_mm.
inline constexpr std::string_view kDiameterMmColumn = "diameter_mm";
inline constexpr std::string_view kSummaryHeader = "equation,count,mean,stddev,min,max,rms\n";

// Longer lines are rejected unread, so that memory stays bounded.
inline constexpr std::size_t kMaxLineLength = 65536;

// The shortest decimal of an input field, digits * 10^exponent, where the
// reader saw that its text is one (digits 0: not known).
struct FieldDecimal {
  std::uint32_t digits = 0;
  int exponent = 0;
};

// The fields read to the nearest single for the historic equations, D in
// inches whatever the unit of the input.
struct TableRow {
  float beta = 0;
  float diameter = 0;  // inches
  float reynolds = 0;
  float measured = 0;
  bool has_measured = false;
  FieldDecimal decimal[kInputFieldCount] = {};
  // The same fields read to the nearest double, for the ISO 2003 equation
  // and the limits; D in inches, and in millimetres.
  double beta_double = 0;
  double diameter_double = 0;
  double reynolds_double = 0;
  double measured_double = 0;
  double diameter_mm = 0;
  // Set when the diameter field was in millimetres; diameter_field is then
  // that field read to the nearest single, as the row writes it back.
  bool diameter_in_mm = false;
  float diameter_field = 0;
};

enum class NumberRead { kOk, kNotNumber, kBeyondSingle };

// A plain decimal with optional sign and exponent, C locale, read to the
// nearest single. A magnitude too small for a single reads as zero; one too
// large is kBeyondSingle. "inf", "nan", hexadecimal and blanks are kNotNumber.
NumberRead read_number(std::string_view text, float& value);
// The same, giving also the nearest double (zero below the double range).
NumberRead read_number(std::string_view text, float& value, double& nearest);

// Empty, NA, N/A, NaN or null in any case: a value that is not there.
bool is_missing_value(std::string_view field);

// kHeader and kBadHeader come only from read_first_line.
enum class LineKind { kSkipped, kHeader, kBadHeader, kData, kBad };

// Reads one line, without its line end, with the given layout: a blank line,
// a '#' comment or a row of empty fields is kSkipped. On kData, fields holds
// the fields of the line (for the carried columns). For kBad, error says what
// is wrong, e.g. "diameter \"1e39\" is beyond single precision". With the
// layout's diameter_mm the diameter field is in millimetres: D in inches is
// then the nearest single (double) to its exact value over 25.4, so that
// 101.6 reads as 4 exactly (for texts of more than 15 digits, but within
// 2^-63 of a tie between two).
LineKind read_row(std::string_view line, const TableLayout& layout, TableRow& row,
                  FieldList& fields, std::string& error);

// The first line that is not skipped decides the layout: a header sets it
// from its names (kHeader), or cannot be used (kBadHeader, error says why);
// any other line leaves it positional and is read as a row (kData or kBad).
LineKind read_first_line(std::string_view line, TableLayout& layout, TableRow& row,
                         FieldList& fields, std::string& error);

// The three historic equations (single precision) come first, in arrays of
// kHistoricCount; the ISO 2003 equation (double precision) has fields of its
// own.
enum EquationIndex { kApi1990, kApi1985, kAsme1984, kIso2003, kAllEquations };
inline constexpr int kHistoricCount = kIso2003;

struct RowResult {
  float cd[kHistoricCount] = {};
  bool has_cd[kHistoricCount] = {};
  float residual[kHistoricCount] = {};
  bool has_residual[kHistoricCount] = {};
  std::int16_t status_api1990 = 0;
  std::int16_t status_api1985_asme1984 = 0;
  double cd_iso2003 = 0;
  bool has_cd_iso2003 = false;
  double residual_iso2003 = 0;
  bool has_residual_iso2003 = false;
  double uncertainty_iso2003 = 0;  // percent
  bool has_uncertainty_iso2003 = false;
  std::uint32_t failed_limits = 0;  // the limits the row fails, as table/limits.h lists them
};

// Runs both historic routines (tap code 1) and the ISO 2003 equation, checks
// the row against every equation's limits, gives the ISO uncertainty inside
// its limits, and forms the residuals against the measured Cd: a row without
// one has no residuals.
RowResult evaluate_row(const TableRow& row);

// Drops each Cd, and its residual, of an equation whose limits the row fails.
void keep_inside_limits(RowResult& result);

// The residual of an equation, if the row has one, in double precision.
bool residual_of(const RowResult& result, int equation, double& residual);

// The names of the output columns: the computed ones (those of kTableHeader),
// then the carried ones of the layout.
std::vector<std::string> output_names(const TableLayout& layout);

// The cells of an output row in the columns of output_names(layout). Reals
// of the historic equations and the input fields are the shortest text that
// reads back to the same single, those of the ISO 2003 equation to the same
// double; a missing measured Cd, a rejected Cd and a residual that could not
// be formed are empty, as are the limits of an equation the row lies inside.
// Carried cells are views into fields, limits cells into a buffer of this
// thread's that the next row overwrites.
void row_cells(const TableLayout& layout, const TableRow& row, const RowResult& result,
               const FieldList& fields, std::vector<Cell>& cells);

// Appends the row as CSV in the columns of kTableHeader, with its line end.
void write_row(const TableRow& row, const RowResult& result, std::string& out);

struct ResidualStats {
  long long count = 0;
  long double mean = 0;
  long double sum_squares = 0;  // of the deviations from the running mean
  double min = 0;
  double max = 0;
};

// Residual statistics per equation, over the rows that have a measured Cd.
struct Summary {
  ResidualStats stats[kAllEquations];
};

void add_to_summary(Summary& summary, const TableRow& row, const RowResult& result);

// Adds the statistics of the rows that follow those of into (the pairwise
// update of Chan, Golub and LeVeque): parts of a file merged in order give
// the same figures however the parts were evaluated.
void merge_stats(ResidualStats& into, const ResidualStats& later);
void merge_summary(Summary& into, const Summary& later);

// The columns of kSummaryHeader (a header line for CSV and TSV) and one record
// per equation: count, mean, sample standard deviation (empty below two
// residuals), minimum, maximum and root mean square; singles for the
// historic equations, doubles for the ISO one.
void write_summary(const Summary& summary, OutputFormat format, std::string& out);

struct TableRun {
  bool summary = false;
  bool plot = false;           // keep the points of the residual plot in plot_points
  bool inside_limits = false;  // keep_inside_limits on every row
  // Set format, and diameter_mm for --units mm, before table_begin; the
  // columns come from the input.
  TableLayout layout;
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
  korvin::PlotSample plot_points;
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
