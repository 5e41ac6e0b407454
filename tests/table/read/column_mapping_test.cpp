// The column mapping of a header: names in any order and case, the unit of
// the diameter, and the headers that cannot be mapped.

#include "table/read/column_mapping.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace korvin {
namespace {

// Each header is read into a fresh layout. column must then hold the zero-based place of each of
// the four inputs, or kNoColumn for measured when the header has none; every other column goes to
// carried, in the order of the header, with its name at the same index of carried_names.
TEST(ReadHeader, NamesInAnyOrderAndCase) {
  struct Case {
    std::vector<std::string_view> names;
    std::size_t beta, diameter, reynolds, measured;
    bool mm;
    std::vector<std::size_t> carried;
    std::vector<std::string> carried_names;
    const char* why;
  };
  // In the fourth case "id", "R", "d", "b", "when" give reynolds 1, diameter 2 and beta 3, and
  // columns 0 and 4 are carried. An empty name is carried like any other, and a carried name loses
  // the blanks around it but keeps its case: " Note " becomes "Note".
  const Case cases[] = {
      {{"beta", "diameter", "reynolds", "measured"}, 0, 1, 2, 3, false, {}, {}, "the plain names"},
      {{"diameter", "beta", "reynolds"},
       1,
       0,
       2,
       kNoColumn,
       false,
       {},
       {},
       "another order, no measured Cd"},
      {{" Re_D ", "B", "D", "Cd"}, 1, 2, 0, 3, false, {}, {}, "short names, capitals, blanks"},
      {{"id", "R", "d", "b", "when"},
       3,
       2,
       1,
       kNoColumn,
       false,
       {0, 4},
       {"id", "when"},
       "carried columns around them"},
      {{"", "BETA", "Diameter_MM", "RE", "Measured_Cd"},
       1,
       2,
       3,
       4,
       true,
       {0},
       {""},
       "millimetres, R's row names column"},
      {{"beta", "diameter_in", "reynolds", "m", " Note "},
       0,
       1,
       2,
       3,
       false,
       {4},
       {"Note"},
       "inches named, carried name trimmed"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ColumnMapping layout;
    std::string error;
    // Fatal, because the fields compared below mean nothing after a refusal; it also ends the
    // test, so later cases do not run.
    ASSERT_TRUE(read_header(c.names, layout, error)) << error;
    EXPECT_TRUE(layout.header);
    // Counts the carried columns too: five in the fourth case, though only three are inputs.
    EXPECT_EQ(layout.field_count, c.names.size());
    EXPECT_EQ(layout.column[kBetaInput], c.beta);
    EXPECT_EQ(layout.column[kDiameterInput], c.diameter);
    EXPECT_EQ(layout.column[kReynoldsInput], c.reynolds);
    EXPECT_EQ(layout.column[kMeasuredInput], c.measured);
    EXPECT_EQ(layout.diameter_mm, c.mm);
    EXPECT_EQ(layout.carried, c.carried);
    EXPECT_EQ(layout.carried_names, c.carried_names);
  }
}

// The unit the user chose holds unless the header names one.
TEST(ReadHeader, UnitOfTheDiameter) {
  // chosen_mm is the unit in the layout before the header is read, mm the one expected afterwards.
  struct Case {
    std::string_view diameter;
    bool chosen_mm;
    bool mm;
    const char* why;
  };
  // Wherever the header names a unit, it is the opposite of the chosen one, so a unit that was
  // overlooked would show. "D" names none and leaves the chosen millimetres standing.
  const Case cases[] = {
      {"diameter", false, false, "inches by default"},
      {"D", true, true, "a plain name keeps millimetres chosen"},
      {"diameter_mm", false, true, "the header says millimetres"},
      {"Diameter_In", true, false, "the header says inches"},
      {"D [in]", true, false, "inches in brackets"},
      {"D (mm)", false, true, "millimetres in parentheses"},
      {"diameter [inch]", true, false, "inches by another name"},
      {"d_mm", false, true, "a unit after an underscore"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ColumnMapping layout;
    // Has to be set before read_header, which takes it as the unit to fall back on.
    layout.diameter_mm = c.chosen_mm;
    std::string error;
    ASSERT_TRUE(read_header({"beta", c.diameter, "reynolds"}, layout, error)) << error;
    EXPECT_EQ(layout.diameter_mm, c.mm);
  }
}

// Units on the pure numbers say only that they are pure numbers.
TEST(ReadHeader, PureNumbersMayNameNoUnit) {
  ColumnMapping layout;
  std::string error;
  // A dash or a 1 in brackets is accepted on the three pure numbers, while the diameter beside
  // them still takes its millimetres from its own name. A percent sign on measured is refused, as
  // RefusesRawHeaders shows, because it would scale the number.
  ASSERT_TRUE(read_header({"beta [-]", "D (mm)", "Re_D (-)", "measured (1)"}, layout, error))
      << error;
  EXPECT_EQ(layout.column[kBetaInput], 0u);
  EXPECT_EQ(layout.column[kReynoldsInput], 2u);
  EXPECT_EQ(layout.column[kMeasuredInput], 3u);
  EXPECT_TRUE(layout.diameter_mm);
  EXPECT_FALSE(layout.raw);
}

// A header that names qm maps raw rows: the units of its columns, the raw
// columns carried (but the bore, which the output replaces) in their order.
TEST(ReadHeader, RawColumns) {
  ColumnMapping layout;
  // Set before the header is read, as the command line would do. The header has a taps column as
  // well; its place goes to raw_column and does not disturb this value.
  layout.taps = Taps::kCorner;
  std::string error;
  // Units come in brackets, in parentheses and after an underscore, as in p1_psia. "bore_material"
  // must not be taken for a second bore.
  const std::vector<std::string_view> names = {"run",           "qm [lb/h]",
                                               "dp (inH2O)",    "p1_psia",
                                               "rho1",          "mu [cP]",
                                               "kappa",         "bore",
                                               "D [in]",        "temperature [degF]",
                                               "bore_material", "pipe_alpha [1/degF]",
                                               "taps"};
  ASSERT_TRUE(read_header(names, layout, error)) << error;
  EXPECT_TRUE(layout.raw);
  EXPECT_EQ(layout.taps, Taps::kCorner) << "the command line's taps are kept";
  EXPECT_EQ(layout.raw_column[kQmInput], 1u);
  EXPECT_EQ(layout.raw_column[kP1Input], 3u);
  // p1 alone is enough here; a p2 that is not in the header is marked as absent and is no error.
  EXPECT_EQ(layout.raw_column[kP2Input], kNoColumn);
  EXPECT_EQ(layout.raw_column[kBoreInput], 7u);
  EXPECT_EQ(layout.column[kDiameterInput], 8u);
  EXPECT_EQ(layout.raw_column[kTapsInput], 12u);
  // The factors lead to SI units. A pound per hour is 0.45359237 kg in 3600 s, about 1.26e-4 kg/s,
  // and a centipoise is 1e-3 Pa s. A kelvin is 1.8 Fahrenheit degrees, so an expansion per degF is
  // 1.8 times as large per kelvin. The tolerances leave room for rounding only.
  EXPECT_NEAR(layout.raw_scale[kQmInput].factor, 0.45359237 / 3600, 1e-18);
  EXPECT_NEAR(layout.raw_scale[kMuInput].factor, 1e-3, 1e-18);
  EXPECT_NEAR(layout.raw_scale[kPipeAlphaInput].factor, 1.8, 1e-15);
  EXPECT_TRUE(layout.unit_named[kQmInput]);
  // "bore" has no unit of its own, and unit_named records that, so that it can be told apart from
  // a bore whose header names one.
  EXPECT_FALSE(layout.unit_named[kBoreInput]) << "the bore follows the diameter's unit";
  EXPECT_FALSE(layout.diameter_mm);
  // Of the thirteen columns only 7, the bore, and 8, the diameter, are missing. Being read does
  // not keep a column from being carried: qm is both raw input 1 and carried column 1.
  EXPECT_EQ(layout.carried, (std::vector<std::size_t>{0, 1, 2, 3, 4, 5, 6, 9, 10, 11, 12}));
  // A carried raw column keeps its unit in its name, so that its unconverted values can still be
  // read rightly.
  EXPECT_EQ(layout.carried_names[1], "qm [lb/h]");
}

// The one of qm, dp and bore that a raw header leaves out is solved for.
TEST(ReadHeader, SolveModes) {
  // solve tells whether a quantity is missing, and mode which one; mode has a meaning only when
  // solve is true.
  struct Case {
    std::vector<std::string_view> names;
    bool solve;
    SolveMode mode;
    const char* why;
  };
  // Each header still has rho1, mu and diameter, which cannot be left out. The second one shows
  // that a header is raw without qm too, and the last that uncertainty columns do not count as the
  // quantities themselves: u_dp does not stand in for dp.
  const Case cases[] = {
      {{"qm", "dp", "rho1", "mu", "bore", "diameter"},
       false,
       SolveMode::kMassFlow,
       "all three given: the measured C"},
      {{"dp [mbar]", "p1", "kappa", "rho1", "mu", "bore", "diameter"},
       true,
       SolveMode::kMassFlow,
       "no qm: the flow"},
      {{"qm", "rho1", "mu", "bore", "diameter"},
       true,
       SolveMode::kDifferentialPressure,
       "no dp: the differential pressure"},
      {{"qm [kg/h]", "dp", "rho1", "mu", "D [mm]", "u_dp", "u_rho1"},
       true,
       SolveMode::kBore,
       "no bore: the bore, with uncertainties"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ColumnMapping layout;
    std::string error;
    ASSERT_TRUE(read_header(c.names, layout, error)) << error;
    EXPECT_TRUE(layout.raw);
    EXPECT_EQ(layout.solve, c.solve);
    // The first case solves for nothing and its kMassFlow only fills the field, so it is not
    // compared.
    if (c.solve) {
      EXPECT_EQ(layout.solve_mode, c.mode);
    }
  }
  ColumnMapping layout;
  std::string error;
  // An uncertainty of the bore is accepted although the bore itself is to be solved for, and its
  // percent is a valid unit here. The u_ columns are optional one by one: u_rho1 is not named and
  // stays kNoColumn.
  ASSERT_TRUE(
      read_header({"qm", "dp", "rho1", "mu", "diameter", "u_dp", "u_bore [%]"}, layout, error))
      << error;
  EXPECT_EQ(layout.raw_column[kUDpInput], 5u);
  EXPECT_EQ(layout.raw_column[kUBoreInput], 6u);
  EXPECT_EQ(layout.raw_column[kURho1Input], kNoColumn);
}

// korvin-table's own output of raw rows: the reduced fields are the row, the
// raw columns (the bore too) carried; a taps column is still read.
TEST(ReadHeader, ReducedFieldsBesideRawColumnsAreReducedRows) {
  ColumnMapping layout;
  std::string error;
  // beta, diameter and reynolds are all present, which makes these reduced rows. Raw names with
  // only some of the three beside them are refused in RefusesRawHeaders.
  const std::vector<std::string_view> names = {"beta",      "diameter_mm", "reynolds", "measured",
                                               "bore_mm",   "epsilon",     "run",      "qm [kg/s]",
                                               "dp [mbar]", "rho1",        "mu [cP]",  "taps"};
  ASSERT_TRUE(read_header(names, layout, error)) << error;
  EXPECT_FALSE(layout.raw);
  EXPECT_TRUE(layout.diameter_mm);
  EXPECT_EQ(layout.column[kBetaInput], 0u);
  EXPECT_EQ(layout.column[kMeasuredInput], 3u);
  // qm stands in column 7 but is not mapped as an input, so a row that has been reduced once is
  // not reduced again.
  EXPECT_EQ(layout.raw_column[kQmInput], kNoColumn);
  EXPECT_EQ(layout.raw_column[kBoreInput], kNoColumn);
  EXPECT_EQ(layout.raw_column[kTapsInput], 11u);
  // All after the four reduced fields, 4 to 11, is carried. The bore is among them, unlike in a
  // raw header, and taps at 11 is both read and carried.
  EXPECT_EQ(layout.carried, (std::vector<std::size_t>{4, 5, 6, 7, 8, 9, 10, 11}));
  EXPECT_EQ(layout.carried_names[0], "bore_mm");
}

// A name given with --columns is the header's name exactly: a unit it ends
// in still says the unit (silently read as inches, 49.25 mm would give the
// Cds of a 1.25 m pipe), and a bracket that holds no unit is only a name.
TEST(ReadHeader, NameGivenWithColumnsKeepsItsUnit) {
  ColumnMapping layout;
  std::string error;
  // The option has to be parsed into layout.choice before the header is read, since read_header
  // looks there for the given names. "Rohr [mm]" is matched whole and its ending then sets
  // millimetres; "lab" is no unit, so "Cd (lab)" is matched as a plain name and not refused for an
  // unknown unit.
  ASSERT_TRUE(parse_columns_option("beta=Verh,diameter=Rohr [mm],reynolds=Reyn,measured=Cd (lab)",
                                   layout.choice, error))
      << error;
  ASSERT_TRUE(read_header({"Verh", "Rohr [mm]", "Reyn", "Cd (lab)"}, layout, error)) << error;
  EXPECT_TRUE(layout.diameter_mm);
  EXPECT_EQ(layout.column[kDiameterInput], 1u);
  EXPECT_EQ(layout.column[kMeasuredInput], 3u);
  EXPECT_TRUE(layout.carried.empty());

  ColumnMapping inches;
  inches.diameter_mm = true;
  // Only the diameter is given, so beta and re are still found by their aliases. The layout starts
  // with millimetres, and the "(in)" of the name has to turn that off.
  ASSERT_TRUE(parse_columns_option("diameter=D (in)", inches.choice, error)) << error;
  ASSERT_TRUE(read_header({"beta", "D (in)", "re"}, inches, error)) << error;
  EXPECT_FALSE(inches.diameter_mm) << "the name's unit over --units=mm";
}

// The messages are compared whole, so a change of their wording, or of the order in which fields
// are listed, has to be made here as well.
TEST(ReadHeader, RefusesRawHeaders) {
  struct Case {
    std::vector<std::string_view> names;
    const char* error;
  };
  // A message names only what is truly missing: "dp", "rho1", "mu", "bore" lacks qm too, but qm
  // could be solved for, so just the diameter is reported. Columns are counted from 1 in the
  // messages and from 0 in the layout: the two qm at indices 0 and 1 are "columns 1 and 2". A unit
  // that is not known, like scfh, gets another message than a known one of the wrong kind, like kg
  // for a pressure. The last three headers are reduced ones with a unit that their field does not
  // take.
  const Case cases[] = {
      // Leaving out one of qm, dp and bore solves for it (SolveModes); two
      // cannot be solved for.
      {{"qm", "rho1", "mu", "diameter"},
       "the header has no column for dp, bore (raw rows may leave out one of qm, dp and bore, "
       "which is then solved for)"},
      {{"rho1", "mu", "bore", "diameter", "kappa", "p1"},
       "the header has no column for qm, dp (raw rows may leave out one of qm, dp and bore, "
       "which is then solved for)"},
      {{"qm", "dp", "mu", "bore", "diameter"},
       "the header has no column for rho1 (raw rows need qm, dp, rho1, mu, bore and diameter, or "
       "all but one of qm, dp and bore; p1 or p2 with kappa for a gas); its columns are: qm, dp, "
       "mu, bore, diameter"},
      {{"dp", "rho1", "mu", "bore"},
       "the header has no column for diameter (raw rows need qm, dp, rho1, mu, bore and "
       "diameter, or all but one of qm, dp and bore; p1 or p2 with kappa for a gas); its columns "
       "are: dp, rho1, mu, bore"},
      {{"qm", "dp", "rho1", "mu", "bore", "diameter", "beta"},
       "the header names raw quantities and beta: raw rows give beta, reynolds and measured by "
       "their reduction"},
      {{"dp", "rho1", "mu", "bore", "diameter", "reynolds"},
       "the header names raw quantities and reynolds: raw rows give beta, reynolds and measured "
       "by their reduction"},
      {{"qm", "qm [kg/h]", "dp", "rho1", "mu", "bore", "diameter"},
       "the header names qm twice (columns 1 and 2)"},
      {{"qm", "dp", "rho1", "mu", "d [mm]", "D [mm]"},
       "the header names diameter twice (columns 5 and 6); names are read without regard to case, "
       "so d and D both name the pipe's diameter: name the orifice's column bore"},
      {{"qm [scfh]", "dp", "rho1", "mu", "bore", "diameter"},
       "unknown unit 'scfh' in column 'qm [scfh]'"},
      {{"qm", "dp (psig)", "rho1", "mu", "bore", "diameter"},
       "unknown unit 'psig' in column 'dp (psig)'"},
      {{"qm", "dp [kg]", "rho1", "mu", "bore", "diameter"},
       "'kg' is not a unit of pressure in column 'dp [kg]'"},
      {{"qm", "dp", "rho1", "mu", "bore", "diameter", "taps [mm]"},
       "column 'taps [mm]' holds names and takes no unit"},
      {{"beta", "D [cm]", "reynolds"},
       "the diameter of reduced rows is in in or mm, not as column 'D [cm]' says"},
      {{"beta [mm]", "D", "reynolds"},
       "'mm' is not a unit of dimensionless numbers in column 'beta [mm]'"},
      {{"beta", "D", "reynolds", "measured [%]"},
       "unit '%' of column 'measured [%]' scales a pure number: write the number itself"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    ColumnMapping layout;
    std::string error;
    EXPECT_FALSE(read_header(c.names, layout, error));
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(layout.header) << "a refused header leaves the layout alone";
  }
}

// A suffix that is no unit leaves a carried name whole, where a one-letter
// alias stands before an underscore.
TEST(ReadHeader, UnderscoreNamesThatAreNoUnit) {
  ColumnMapping layout;
  std::string error;
  // "m" and "d" are aliases of measured and diameter. Were "dot" and "ref" cut off like the unit
  // in "d_mm", m_dot would be read as measured values and d_ref would be a second diameter, which
  // refuses the header.
  ASSERT_TRUE(read_header({"beta", "d", "r", "m_dot", "d_ref"}, layout, error)) << error;
  EXPECT_EQ(layout.carried_names, (std::vector<std::string>{"m_dot", "d_ref"}));
}

// Headers of reduced rows that lack a field or name one twice. The message has to let the user
// mend the header, so it shows the names found and the aliases of the missing fields, but not
// those of fields that were found.
TEST(ReadHeader, RefusesWhatCannotBeMapped) {
  struct Case {
    std::vector<std::string_view> names;
    const char* error;
    const char* why;
  };
  // Names from the file are made fit to print: the control byte in the third name becomes a
  // question mark, and the name of 45 characters is cut to its first 40 with three dots after it.
  // "d" and "diameter_mm" are the same field in two units, and neither is preferred: the header is
  // refused. "diam (in)" is not taken for a diameter although its unit would fit.
  const Case cases[] = {
      {{"beta", "diameter"},
       "the header has no column for reynolds (it needs beta, diameter and reynolds; measured is "
       "optional); its columns are: beta, diameter; "
       "reynolds may be named reynolds, re, re_d, red, r, reynolds_number, pipe_reynolds"
       ", or any name given with "
       "--columns FIELD=NAME",
       "no reynolds: the names found and those accepted"},
      {{"beta", "d", "n\x01te"},
       "the header has no column for reynolds (it needs beta, diameter and reynolds; measured is "
       "optional); its columns are: beta, d, n?te; reynolds may be named reynolds, re, re_d, "
       "red, r, reynolds_number, pipe_reynolds, or any name given with --columns FIELD=NAME",
       "the names found shown printable"},
      {{"beta", "d", "a_name_of_forty_five_characters_xxxxxxxxxxxxx"},
       "the header has no column for reynolds (it needs beta, diameter and reynolds; measured is "
       "optional); its columns are: beta, d, a_name_of_forty_five_characters_xxxxxxxx...; "
       "reynolds may be named reynolds, re, re_d, red, r, reynolds_number, pipe_reynolds, or any "
       "name given with --columns FIELD=NAME",
       "a long name cut short"},
      {{"measured", "id"},
       "the header has no column for beta, diameter, reynolds (it needs beta, diameter and "
       "reynolds; measured is optional); its columns are: measured, id; "
       "beta may be named beta, b, beta_ratio, diameter_ratio, d/D"
       "; "
       "diameter may be named diameter, d, pipe_diameter, pipe_id, inside_diameter, d_pipe, "
       "diameter_in, d_in, pipe_diameter_in, diameter_mm, d_mm, pipe_diameter_mm"
       "; "
       "reynolds may be named reynolds, re, re_d, red, r, reynolds_number, pipe_reynolds"
       ", or any name given with --columns FIELD=NAME",
       "all three missing, all named"},
      {{"beta", "d", "diameter_mm", "r"},
       "the header names diameter twice (columns 2 and 3)",
       "inches and millimetres both"},
      {{"cd", "beta", "d", "r", "measured"},
       "the header names measured twice (columns 1 and 5)",
       "two measured columns"},
      {{"diam (in)", "beta", "reynolds"},
       "the header has no column for diameter (it needs beta, diameter and reynolds; measured is "
       "optional); its columns are: diam (in), beta, reynolds; "
       "diameter may be named diameter, d, pipe_diameter, pipe_id, inside_diameter, d_pipe, "
       "diameter_in, d_in, pipe_diameter_in, diameter_mm, d_mm, pipe_diameter_mm"
       ", or any name "
       "given with --columns FIELD=NAME",
       "a name that is no alias is carried, not guessed, with a unit too"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    ColumnMapping layout;
    std::string error;
    EXPECT_FALSE(read_header(c.names, layout, error));
    EXPECT_EQ(error, c.error);
    EXPECT_FALSE(layout.header) << "a refused header leaves the layout alone";
  }
}

}  // namespace
}  // namespace korvin
