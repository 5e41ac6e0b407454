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
#include "table/read/row_fault.h"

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
  // Each field as it was written, without the blanks around it (a view into
  // the line or its fields), so that the output echoes its own digits.
  std::string_view text[kInputFieldCount] = {};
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

// The texts that mean "no value here", as spreadsheets and data languages
// write them: empty, NA, N/A, NaN, null, None, NULL, #N/A (Excel,
// LibreOffice) and a lone '-', in any case and with blanks around them.
//   is_missing_value(" #n/a ") -> true   is_missing_value("0") -> false
bool is_missing_value(std::string_view field);

// kHeader and kBadHeader come only from read_first_line.
enum class LineKind { kSkipped, kHeader, kBadHeader, kData, kBad };

// Reads one line after the start of the input with the given mapping: a blank
// line or a row of empty fields is kSkipped; a line that starts with '#' is a
// row like any other (run ids such as #1). A line that is not UTF-8 is kBad.
// On kData, fields holds the fields of the line (for the carried columns).
// For kBad, error says what is wrong, and fault (when given) what kind of
// fault that is, e.g. "diameter \"1e39\" is beyond single precision", or for
// a raw row that cannot be reduced, "dp must be above 0". With the mapping's
// diameter_mm the diameter field is in millimetres: D in inches is then the
// nearest single (double) to its exact value over 25.4, so that 101.6 reads
// as 4 exactly (for texts of more than 15 digits, but within 2^-63 of a tie
// between two).
LineKind read_row(std::string_view line, const ColumnMapping& mapping, TableRow& row,
                  FieldList& fields, std::string& error, RowFault* fault = nullptr);

// The first line that is not blank or a '#' comment decides the mapping: a
// header sets it from its names (kHeader), or cannot be used (kBadHeader,
// error says why); any other line leaves it positional and is read as a row
// (kData or kBad). A header names beta, diameter and reynolds, or has no
// field that reads as a number. In JSON Lines the first object's keys are
// the header (kHeader): its values are then read as the first row; a first
// line that is no object is kBadHeader.
LineKind read_first_line(std::string_view line, ColumnMapping& mapping, TableRow& row,
                         FieldList& fields, std::string& error, RowFault* fault = nullptr);

}  // namespace korvin
