#pragma once
// The row pipeline of korvin-table: CSV lines in, CSV rows or a residual
// summary out, with the same equation routines as the interactive program and
// the ISO 5167-2:2003 equation beside them, each point checked against every
// equation's published limits.
// Input rows are beta,diameter,reynolds[,measured]; blanks around fields,
// CRLF, blank lines and lines starting with '#' are accepted, and a first line
// whose first field is a word (not a number, nor text that starts like one)
// is a header. It streams: table_feed takes input in chunks of any size and
// holds at most one line of it.
//   "0.35, 4.00001, 200000\r\n" -> "0.35,4.00001,2e+05,,0.5998782,...,0,0,,,,,0.5\n"

#include <cstdint>
#include <string>
#include <string_view>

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

// The fields read to the nearest single for the historic equations, D in
// inches whatever the unit of the input.
struct TableRow {
  float beta = 0;
  float diameter = 0;
  float reynolds = 0;
  float measured = 0;
  bool has_measured = false;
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

enum class LineKind { kSkipped, kHeader, kData, kBad };

// Reads one line, without its '\n' (a trailing '\r' is dropped). first_content
// says that no data row or header came before it. For kBad, error says what is
// wrong, e.g. "diameter \"1e39\" is beyond single precision". With
// diameter_in_mm the diameter field is in millimetres: D in inches is then
// the nearest single (double) to its exact value over 25.4, so that 101.6
// reads as 4 exactly (for texts of more than 15 digits, but within 2^-63 of
// a tie between two).
LineKind read_row(std::string_view line, bool first_content, TableRow& row, std::string& error,
                  bool diameter_in_mm = false);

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

// Appends the row in the columns of kTableHeader, with its line end. Reals of
// the historic equations and the input fields are the shortest text that reads
// back to the same single, those of the ISO 2003 equation to the same double;
// the uncertainty has four decimals. A missing measured Cd, a rejected Cd, a
// residual that could not be formed and the limits of an equation the row
// lies inside are empty fields.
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

// kSummaryHeader and one row per equation: count, mean, sample standard
// deviation (empty below two residuals), minimum, maximum and root mean
// square; singles for the historic equations, doubles for the ISO one.
void write_summary(const Summary& summary, std::string& out);

struct TableRun {
  bool summary = false;
  bool inside_limits = false;   // keep_inside_limits on every row
  bool diameter_in_mm = false;  // the diameter field is in millimetres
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
