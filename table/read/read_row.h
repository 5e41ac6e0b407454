#pragma once
// One line of korvin-table's input (without its line end) read as a row with
// the column mapping of the input: its fields (fields.h) as numbers
// (number.h), D in inches whatever the unit of the input.
//   "0.35, 4.00001, 200000"  -> beta 0.35f, D 4.00001f, Re 2e5f, no measured Cd
//   "0.35,NA,2e5"            -> kBad, "diameter is missing (\"NA\")"

#include <string>
#include <string_view>

#include "table/read/column_mapping.h"
#include "table/read/fields.h"
#include "table/read/number.h"

namespace korvin {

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
  // The row's taps column, or the command line's.
  Taps taps = Taps::kFlange;
  // A raw row: beta, diameter, reynolds and measured above are its reduction,
  // read as a reduced row would be from their shortest texts, so that the
  // reduced row as written gives the same results. bore is at flowing
  // temperature in the unit of the diameter column; pressure_ratio is p2/p1
  // of a gas row, absent otherwise.
  bool raw = false;
  double bore = 0;
  double epsilon = 1;
  double pressure_ratio = kAbsent;
  // A raw row whose header leaves out qm, dp or bore (solve_mode), to be
  // solved for it. For every raw row, given holds the quantities it gives,
  // in SI, bore and diameter at flowing temperature. Of the fields above only those the
  // given quantities decide hold: beta and bore where the bore is given,
  // reynolds where qm is, epsilon and pressure_ratio where dp and bore are
  // (epsilon in the mass-flow mode only).
  bool solved = false;
  SolveMode solve_mode = SolveMode::kMassFlow;
  Expansibility expansibility = Expansibility::kIso2003;
  RawRow given{};
  // The measured quantities' uncertainties, percent (0 where not given).
  double u_dp = 0;
  double u_rho1 = 0;
  double u_bore = 0;
  double u_diameter = 0;
  double u_qm = 0;
};

// Empty, NA, N/A, NaN or null in any case: a value that is not there.
bool is_missing_value(std::string_view field);

// kHeader and kBadHeader come only from read_first_line.
enum class LineKind { kSkipped, kHeader, kBadHeader, kData, kBad };

// Reads one line with the given mapping: a blank line, a '#' comment or a row
// of empty fields is kSkipped. On kData, fields holds the fields of the line
// (for the carried columns). For kBad, error says what is wrong, e.g.
// "diameter \"1e39\" is beyond single precision", or for a raw row that
// cannot be reduced, "dp must be above 0". With the mapping's
// diameter_mm the diameter field is in millimetres: D in inches is then the
// nearest single (double) to its exact value over 25.4, so that 101.6 reads
// as 4 exactly (for texts of more than 15 digits, but within 2^-63 of a tie
// between two).
LineKind read_row(std::string_view line, const ColumnMapping& mapping, TableRow& row,
                  FieldList& fields, std::string& error);

// The first line that is not skipped decides the mapping: a header sets it
// from its names (kHeader), or cannot be used (kBadHeader, error says why);
// any other line leaves it positional and is read as a row (kData or kBad).
LineKind read_first_line(std::string_view line, ColumnMapping& mapping, TableRow& row,
                         FieldList& fields, std::string& error);

}  // namespace korvin
