#pragma once
// Which field of a row is which, decided once from the start of the input and
// then the same for every line: the state that a reader of any block of lines
// after the header needs, as a plain copyable value.
//
// A header names the columns in any order, by the names of column_names.h
// or those given with --columns. Other columns are carried to the output
// unchanged, after the computed ones. Without a header the columns are
// beta,diameter,reynolds[,measured]. The mapping also holds how each line is
// cut into fields (a separator, TSV escapes, JSON Lines) and whether its
// numbers have a decimal comma.
//   "Re, ID, Beta, D"  -> reynolds 0, beta 2, diameter 3, carried {1: "ID"}
//
// A header that names qm holds raw calibration rows instead: qm, dp, p1 or
// p2, rho1, mu, kappa, bore and diameter, with temperature,
// reference_temperature, bore_alpha or bore_material, pipe_alpha or
// pipe_material as options; each row is reduced to the four fields above
// (raw_row.h), and the raw columns are carried. A header that leaves out one
// of qm, dp and bore is solved for it instead (more than one: no header);
// u_dp, u_rho1, u_bore, u_diameter and u_qm give the measured quantities'
// uncertainties in percent. A taps column may stand in either kind. A header
// that names beta, diameter and reynolds beside raw columns, as korvin-table's
// output of raw rows does, gives reduced rows, the raw columns carried. A
// name may say its unit: "qm [kg/h]", "p1 (psia)", "dp_mbar"
// (units.h); without one a raw quantity is in SI, a length in the unit of the
// diameter.
//   "qm [lb/h], dp (inH2O), p1_psia, rho1, mu [cP], bore, diameter" -> raw

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "models/taps.h"
#include "table/read/column_names.h"
#include "table/read/fields.h"
#include "table/read/raw_row.h"
#include "table/read/units.h"

namespace korvin {

enum InputField { kBetaInput, kDiameterInput, kReynoldsInput, kMeasuredInput, kInputFieldCount };

inline constexpr std::size_t kNoColumn = static_cast<std::size_t>(-1);
inline constexpr const char* kInputFieldNames[kInputFieldCount] = {"beta", "diameter", "reynolds",
                                                                   "measured"};

// The columns of raw rows; kTapsInput may also stand beside reduced rows.
enum RawInput {
  kQmInput,
  kDpInput,
  kP1Input,
  kP2Input,
  kRho1Input,
  kMuInput,
  kKappaInput,
  kBoreInput,
  kTemperatureInput,
  kReferenceTemperatureInput,
  kBoreAlphaInput,
  kPipeAlphaInput,
  kBoreMaterialInput,
  kPipeMaterialInput,
  kTapsInput,
  // The uncertainties of the measured quantities, percent, for that of the flow.
  kUDpInput,
  kURho1Input,
  kUBoreInput,
  kUDiameterInput,
  kUQmInput,
  kRawInputCount
};
inline constexpr const char* kRawInputNames[kRawInputCount] = {"qm",
                                                               "dp",
                                                               "p1",
                                                               "p2",
                                                               "rho1",
                                                               "mu",
                                                               "kappa",
                                                               "bore",
                                                               "temperature",
                                                               "reference_temperature",
                                                               "bore_alpha",
                                                               "pipe_alpha",
                                                               "bore_material",
                                                               "pipe_material",
                                                               "taps",
                                                               "u_dp",
                                                               "u_rho1",
                                                               "u_bore",
                                                               "u_diameter",
                                                               "u_qm"};

// How every line of the input is cut into fields and its numbers read.
struct LineFormat {
  bool json_lines = false;
  Dialect dialect;
  bool decimal_comma = false;
  std::vector<std::string> keys;  // JSON Lines: the first line's keys, its header
};

struct ColumnMapping {
  bool header = false;
  std::size_t field_count = 0;                          // with a header, the fields of every row
  std::size_t column[kInputFieldCount] = {0, 1, 2, 3};  // kNoColumn: not in the input
  bool diameter_mm = false;                             // the diameter is in millimetres
  std::vector<std::size_t> carried;                     // columns carried to the output
  std::vector<std::string> carried_names;

  // Raw rows: the header names qm.
  bool raw = false;
  std::size_t raw_column[kRawInputCount] = {kNoColumn, kNoColumn, kNoColumn, kNoColumn, kNoColumn,
                                            kNoColumn, kNoColumn, kNoColumn, kNoColumn, kNoColumn,
                                            kNoColumn, kNoColumn, kNoColumn, kNoColumn, kNoColumn,
                                            kNoColumn, kNoColumn, kNoColumn, kNoColumn, kNoColumn};
  static_assert(kRawInputCount == 20, "every raw column starts as not in the input");
  // To SI, of each raw column; a length column without a unit (unit_named
  // false) follows diameter_mm, as does the diameter of raw rows.
  UnitScale raw_scale[kRawInputCount];
  bool unit_named[kRawInputCount] = {};
  // Raw rows whose header leaves out one of qm, dp and bore are solved for it.
  bool solve = false;
  SolveMode solve_mode = SolveMode::kMassFlow;
  UnitScale diameter_scale;  // of raw rows, to metres, where the header names the unit
  bool diameter_unit_named = false;

  // Set from the command line: the taps of rows without a taps column, and
  // the expansibility factor of gas rows.
  Taps taps = Taps::kFlange;
  Expansibility expansibility = Expansibility::kIso2003;

  LineFormat line;
  ColumnChoice choice;  // names given with --columns
};

// Reads a taps field: flange, corner or D-D/2 (also D and D/2), any case.
bool read_taps(std::string_view text, Taps& taps);

// The name of taps as read_taps reads it: "flange", "corner", "D-D/2".
const char* taps_name(Taps taps);

// Whether names (a first line's fields) name beta, diameter and reynolds:
// then the line is a header even when another field is a number.
bool names_needed_columns(const std::vector<std::string_view>& names, const ColumnChoice& choice);

// Sets the columns of mapping from the fields of a header line, keeping its
// line format, its --columns, its unit of the diameter unless the header
// names the unit (diameter_in, diameter_mm), and its taps and expansibility.
// False, with error saying what is wrong (for a missing column: the columns
// found and the names accepted) and the mapping left alone, when it lacks
// beta, diameter or reynolds (or, for raw rows, rho1, mu or diameter, or more
// than one of qm, dp and bore), names one twice, mixes raw and reduced
// columns, or names a unit that is unknown or not one of its column's
// quantity.
bool read_header(const std::vector<std::string_view>& names, ColumnMapping& mapping,
                 std::string& error);

}  // namespace korvin
