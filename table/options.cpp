/*
 * Turns argv into a CommandLine and composes the help text, both from one table of options, so
 * that an entry added there is parsed and documented together. The parser derives getopt_long's
 * two option lists from the table, maps each value it returns back to an entry, and then either
 * runs the entry's setter or ends with its action. The first refusal ends the parse as a usage
 * error. The help text joins fixed paragraphs, the header names that the column mapping accepts,
 * and the help lines of the table.
 */
#include "table/options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>
#include <vector>

#include "cli/program_text.h"
#include "table/read/column_mapping.h"
#include "table/run/pipeline.h"

namespace korvin {
namespace {

// usage_text cuts this text at the first "Output rows:" and puts the accepted header names and
// kUsageInputEnd in between. The marker must therefore stay in the text, at the start of its line
// and nowhere earlier; the lines just before it must go on leading into the list of names.
constexpr std::string_view kUsageStart =
    "Usage: korvin-table [OPTION]... [FILE]\n"
    "Evaluates the API 1990, API 1985 and ASME 1984 flange-tap orifice equations,\n"
    "exactly as korvin does, and the ISO 5167-2:2003 equation for every row of a\n"
    "CSV file, or of standard input when FILE is absent or -, and checks each row\n"
    "against every equation's published limits.\n"
    "\n"
    "Input:        CSV with a comma, semicolon, tab or | between the fields (found\n"
    "              from the first lines; Excel's first line sep=; is honoured;\n"
    "              --delimiter names it); TSV as korvin-table, Miller, pandas and R\n"
    "              write it; or JSON Lines (one object per line: .jsonl, .ndjson,\n"
    "              or a first line that opens '{'). gzip-compressed input is read\n"
    "              as it is. UTF-8 or ASCII; LF, CRLF or CR; a line that is not\n"
    "              UTF-8 is rejected. Fields may be quoted (RFC 4180).\n"
    "Input rows:   beta,diameter,reynolds[,measured]   (diameter in inches or mm), or\n"
    "              in any order under a header. The first line that is not blank\n"
    "              or a # comment is a header when it names beta, diameter and\n"
    "              reynolds, or when none of its fields reads as a number;\n"
    "              comments come only before it (a later # line is a row).\n"
    "              Header names (any case; a blank, - and _ alike; or the names\n"
    "              given with --columns):\n"
    "Output rows:  beta,diameter,reynolds,measured,   (diameter_mm in mm)\n"
    "              cd_api1990,cd_api1985,cd_asme1984,cd_iso2003,\n"
    "              residual_api1990,residual_api1985,residual_asme1984,\n"
    "              residual_iso2003,status_api1990,status_api1985_asme1984,\n"
    "              limits_api1990,limits_api1985,limits_asme1984,limits_iso2003,\n"
    "              uncertainty_iso2003[,carried columns]\n"
    "Residuals are ((M - Cd) * 100) / M in percent, M the measured Cd; a row\n"
    "without one has empty residuals. A rejected Cd (status above 100) and a\n"
    "residual that cannot be formed are empty fields. A limits field is empty\n"
    "when the row lies inside that equation's published limits; otherwise it\n"
    "lists the conditions the row fails, joined by ';' (beta<0.1;D<2in).\n"
    "uncertainty_iso2003 is the ISO uncertainty of C in percent, to four\n"
    "decimals, for rows inside the ISO limits.\n"
    "\n"
    "Limits (inclusive; d = beta D, D(mm) = 25.4 D(in)):\n"
    "  api1990   beta 0.10 to 0.75, D >= 2 in, d >= 0.45 in, Re >= 4000\n"
    "  api1985   beta 0.15 to 0.70, D 1.667 to 29.25 in\n"
    "  asme1984  beta 0.20 to 0.75, D 50 to 760 mm, d >= 12.5 mm,\n"
    "            Re >= 1260 beta^2 D(mm); corner and D-D/2 taps: beta 0.23 to\n"
    "            0.80, D 50 to 1000 mm, Re >= 5000 (beta <= 0.45), 10000 (beta\n"
    "            <= 0.77), 20000 (above)\n"
    "  iso2003   beta 0.10 to 0.75, D 50 to 1000 mm, d >= 12.5 mm,\n"
    "            Re >= 5000 and Re >= 170 beta^2 D(mm); corner and D-D/2 taps:\n"
    "            Re >= 5000 (beta <= 0.56), Re >= 16000 beta^2 (above)\n"
    "  api1990 and api1985 take flange taps only (taps!=flange); every\n"
    "  equation: p2/p1 >= 0.75 for a raw gas row (p2/p1<0.75)\n"
    "\n";

// After the header names.
constexpr std::string_view kUsageInputEnd =
    "              Other columns are carried to the output byte for byte, blanks\n"
    "              and all; an input column named like a computed one is not\n"
    "              carried (the new value takes its place, with a notice).\n"
    "              Numbers may have blanks around them, and a decimal comma\n"
    "              (0,3438) where the separator is not a comma or with\n"
    "              --decimal-comma; they are written back as they were written. A\n"
    "              missing measured Cd may be empty, NA, N/A, NaN, null, None,\n"
    "              NULL, #N/A or - (any case).\n"
    "Raw rows:     under a header naming qm, each row is reduced first: qm (kg/s),\n"
    "              dp (Pa), p1 or p2 (Pa, absolute), rho1 (kg/m3), mu (Pa s),\n"
    "              kappa (absent: a liquid), bore and diameter (as --units);\n"
    "              optional temperature and reference_temperature (degC, 20),\n"
    "              bore_alpha|bore_material, pipe_alpha|pipe_material (1/K, or\n"
    "              304, 316, carbon steel, monel), and taps (also beside\n"
    "              reduced rows). A name may give its unit: qm [kg/h], p1 (psia),\n"
    "              dp_mbar, mu [cP], D [in], temperature [degF]; any unit that\n"
    "              UDUNITS-2 reads, with psia, inH2O (60 degF), cP and lbm.\n"
    "              The output then writes the reduced beta, diameter, reynolds\n"
    "              and measured, then bore and epsilon, and last\n"
    "              uncertainty_measured (percent, from columns u_qm, u_dp,\n"
    "              u_rho1, u_bore, u_diameter in percent); the raw columns are\n"
    "              carried. A header that names beta, diameter and reynolds\n"
    "              beside raw columns (such output, read back) gives reduced\n"
    "              rows, the raw columns carried.\n"
    "Solved rows:  a raw header that leaves out one of qm, dp and bore solves\n"
    "              every row for it by each equation: qm_<eq> (kg/s), dp_<eq>\n"
    "              (Pa) or bore_<eq> (the diameter's unit) and beta_<eq>; then\n"
    "              reynolds_<eq>, difference_<eq> (percent from the --base\n"
    "              equation's), pressure_loss (Pa, ISO) and uncertainty_qm_iso2003\n"
    "              (percent, with columns u_dp, u_rho1, u_bore, u_diameter in\n"
    "              percent, 0 where absent), after the other computed columns,\n"
    "              whose cd_<eq> and limits_<eq> are at each solution. A row an\n"
    "              equation has no solution for (flange-only equations aside)\n"
    "              is rejected; --summary gives the differences' statistics.\n";

// Opens with a blank line because the help of the last option ends with a single newline.
constexpr std::string_view kUsageEnd =
    "\n"
    "Messages: the first 100 rejected lines are reported on standard error, each\n"
    "with its line number; after those, only counted, and the counts by kind (with\n"
    "their first and last lines) close the run.\n"
    "\n"
    "Exit status: 0 when every row was read (or there was none), 1 when some rows\n"
    "were rejected or --plot found no residual to draw, 2 when the file cannot be\n"
    "read, is compressed other than with gzip, does not start as UTF-8 text, has a\n"
    "header that lacks beta, diameter or reynolds (or a raw quantity, or more than\n"
    "one of qm, dp and bore), names a column twice, names an unknown unit or lacks\n"
    "the --plot-by column, has a first line over 65,536 characters, when every row\n"
    "was rejected (the run stops once the first 100 are, all for one reason, with a\n"
    "hint), when the output or the plot cannot be written, when the plot's FILE is\n"
    "refused (before any row is read), or when the command line is wrong.\n"
    "\n";

// "              beta: beta, b, ..." wrapped under the indent of the input rules.
void put_accepted_names(std::string& text) {
  // The field labels start two columns before this indent and continuation lines two columns after
  // it, so wrapped names stand apart from the labels.
  constexpr std::size_t kIndent = 16;
  constexpr std::size_t kWidth = 79;
  for (int f = 0; f < kNamedFieldCount; ++f) {
    std::string line = std::string(kIndent - 2, ' ') + kNamedFields[f] + ":";
    // The views in the loop point into this string, so it has to live as long as they do.
    const std::string all = accepted_names(f);
    std::string_view names = all;
    while (!names.empty()) {
      // The last name has no ", " after it: find gives npos, and the minimum turns that into the
      // length of what is left. For "beta, b" the first pass finds 4, takes "beta" and drops 6
      // characters; the second finds 1, the whole rest, which marks it as last.
      const std::size_t comma = std::min(names.find(", "), names.size());
      const std::string_view name = names.substr(0, comma);
      const bool last = comma == names.size();
      names.remove_prefix(last ? comma : comma + 2);
      const std::string piece = std::string(name) + (last ? "" : ",");
      // The 1 is the blank before the piece. A line of 70 characters takes a piece of up to 8,
      // giving 79; with one of 9 it is written out and the piece starts the next line. A name is
      // never split, so one too long for a whole line would run past the width.
      if (line.size() + 1 + piece.size() > kWidth) {
        text += line + "\n";
        line = std::string(kIndent + 2, ' ') + piece;
      } else {
        line += " " + piece;
      }
    }
    // The loop writes a line only when the next piece does not fit, so the last one is still
    // pending here.
    text += line + "\n";
  }
}

// The column where the help text of every option starts.
constexpr std::size_t kHelpColumn = 19;

using Action = CommandLine::Action;

// Sets the options from the argument (nullptr for an option without one);
// false, with error saying why, for an argument it cannot take.
using Setter = bool (*)(const char* argument, TableOptions& options, std::string& error);

// One option, for both the parser and the help text. A non-null argument makes getopt_long demand
// one, so the setter of such an entry can read its argument without a null check. The setter may
// be nullptr only where the action is not kRun, because the parser looks at the action first and
// calls the setter without testing it.
struct OptionEntry {
  const char* name;
  char short_name;       // '\0': none
  const char* argument;  // its name in the help text; nullptr: none
  const char* help;      // lines of the help text
  Action action;         // kRun: the setter sets the options; the parse goes on
  Setter set;
};

// A whole number of jobs from 1 to kMaxJobs, digits only; 0 otherwise.
int parse_jobs(std::string_view text) {
  // Stays 0 when from_chars fails, as it leaves its output alone on an error.
  int n = 0;
  const char* const end = text.data() + text.size();
  // from_chars takes no leading blank or plus sign and reports a number too large for int through
  // ec. It stops at the first character it cannot use, so "8x" gives 8 with stop short of the end,
  // and the comparison with end is what refuses it.
  const auto [stop, ec] = std::from_chars(text.data(), end, n);
  const bool digits_only = !text.empty() && text.front() != '-';
  return ec == std::errc() && stop == end && digits_only && n >= 1 && n <= kMaxJobs ? n : 0;
}

// The order here is the order in the help text. The index of an entry also makes its getopt_long
// value when it has no short name, but both directions compute that afresh, so entries may be
// moved or inserted freely. getopt_long accepts unambiguous abbreviations, such as --sum for
// --summary; a new name with the same beginning takes such an abbreviation away. The setters
// capture nothing, which is what lets them convert to plain function pointers. Those of plain
// switches return the value of the assignment, which is true.
constexpr OptionEntry kOptionTable[] = {
    {"summary", '\0', nullptr,
     "write, instead of the rows, the count, mean, standard\n"
     "deviation, minimum, maximum and root mean square of each\n"
     "equation's residuals",
     Action::kRun, [](const char*, TableOptions& o, std::string&) { return o.summary = true; }},
    {"inside-limits", '\0', nullptr,
     "write each Cd and residual of an equation whose limits\n"
     "the row fails as an empty field; --summary and --plot then\n"
     "cover only the points inside each equation's limits",
     Action::kRun,
     [](const char*, TableOptions& o, std::string&) { return o.inside_limits = true; }},
    {"units", '\0', "UNIT",
     "the unit of the diameter column: in (the default) or mm\n"
     "(a header naming diameter_in or diameter_mm says it too)",
     Action::kRun,
     [](const char* unit, TableOptions& o, std::string& error) {
       // As a string_view, so that != compares characters; on two char pointers it would compare
       // addresses.
       const std::string_view u = unit;
       if (u != "mm" && u != "in") {
         error = "unknown unit '" + std::string(u) + "' (in or mm)";
         return false;
       }
       // Stores false for "in" too, so a repeated option ends with its last value: --units=mm
       // --units=in gives inches.
       o.diameter_mm = u == "mm";
       return true;
     }},
    {"taps", '\0', "TAPS",
     "the taps of rows without a taps column: flange (the\n"
     "default), corner or D-D/2; the API equations take flange\n"
     "taps only",
     Action::kRun,
     [](const char* name, TableOptions& o, std::string& error) {
       if (read_taps(name, o.taps)) return true;
       error = "unknown taps '" + std::string(name) + "' (flange, corner or D-D/2)";
       return false;
     }},
    {"expansibility", '\0', "FORM",
     "the expansibility factor of raw gas rows: 2003 (the\n"
     "default, ISO 5167-2:2003) or 1991 (ISO 5167:1991, ASME\n"
     "MFC-3M-1984, API 1990):\n"
     "1 - (0.41 + 0.35 beta^4) dp / (kappa p1)",
     Action::kRun,
     [](const char* form, TableOptions& o, std::string& error) {
       const std::string_view f = form;
       if (f != "2003" && f != "1991") {
         error = "unknown expansibility '" + std::string(f) + "' (2003 or 1991)";
         return false;
       }
       // Only two spellings reach this line, so whatever is not 2003 is 1991.
       o.expansibility = f == "2003" ? Expansibility::kIso2003 : Expansibility::k1991;
       return true;
     }},
    {"base", '\0', "EQUATION",
     "the equation whose solved quantity the differences of\n"
     "solved rows are from: api1990, api1985, asme1984 or\n"
     "iso2003 (the default)",
     Action::kRun,
     [](const char* name, TableOptions& o, std::string& error) {
       for (const EquationDescriptor& d : kEquations) {
         // The whole id must match, in its own case: "iso2003" is found, "ISO2003" and "iso" are
         // not.
         if (std::string_view(name) != d.id) continue;
         // The drawing code in main uses this number as a subscript into kEquations, so an
         // equation's index has to be its position in that table.
         o.base = d.index;
         return true;
       }
       error =
           "unknown equation '" + std::string(name) + "' (api1990, api1985, asme1984 or iso2003)";
       return false;
     }},
    {"format", '\0', "F",
     "write the rows (or the summary) as csv (the default), tsv\n"
     "(tabs; a tab, CR, LF or backslash in a field as\n"
     "\\t \\r \\n \\\\) or jsonl (JSON Lines: one object per row,\n"
     "empty fields null)",
     Action::kRun,
     [](const char* name, TableOptions& o, std::string& error) {
       if (parse_output_format(name, o.format)) return true;
       error = "unknown format '" + std::string(name) + "' (csv, tsv or jsonl)";
       return false;
     }},
    {"plot", '\0', "FILE",
     "also draw the residuals of the rows with a measured Cd,\n"
     "one panel per equation, as FILE.svg, FILE.png or FILE.pdf\n"
     "(by its extension): filled points inside the equation's\n"
     "limits, hollow outside; the ISO uncertainty as a band; an\n"
     "axis of the central 99 % (at least +-1 %), points beyond\n"
     "it marked on the edge; density past 3,000 points; at most\n"
     "50,000 points per equation, an even sample beyond that.\n"
     "Solved rows: each equation's difference from --base.\n"
     "A FILE that exists and is not a regular file, or is the\n"
     "input, is refused before any row is read",
     Action::kRun,
     [](const char* path, TableOptions& o, std::string& error) {
       // An empty plot_path is how evaluate knows that no plot was asked for, so an empty
       // argument, say from an unset shell variable, would otherwise drop the plot without a word.
       if (*path == '\0') {
         error = "option '--plot' needs a file name";
         return false;
       }
       o.plot_path = path;
       return true;
     }},
    {"plot-by", '\0', "COLUMN",
     "colour the plot's points by the values of a carried\n"
     "column (a meter id, a lab): the ten groups with the most\n"
     "points are named, the others drawn as \"other\"",
     Action::kRun,
     [](const char* column, TableOptions& o, std::string& error) {
       if (*column == '\0') {
         error = "option '--plot-by' needs a column name";
         return false;
       }
       o.plot_by = column;
       return true;
     }},
    {"plot-x", '\0', "AXIS",
     "the plot's x axis: reynolds (the default, logarithmic),\n"
     "beta or diameter (in the unit of the diameter column)",
     Action::kRun,
     [](const char* axis, TableOptions& o, std::string& error) {
       struct Name {
         std::string_view name;
         PlotAxis axis;
       };
       // A new axis needs a row here and its name in the error message below and in the help text
       // above, which are written out by hand.
       constexpr Name kAxes[] = {{"reynolds", PlotAxis::kReynolds},
                                 {"beta", PlotAxis::kBeta},
                                 {"diameter", PlotAxis::kDiameter}};
       for (const Name& n : kAxes) {
         if (n.name == axis) {
           o.plot_x = n.axis;
           return true;
         }
       }
       error = "unknown plot axis '" + std::string(axis) + "' (reynolds, beta or diameter)";
       return false;
     }},
    {"jobs", 'j', "N",
     "evaluate on N threads, 1 to 256 (default: one per\n"
     "processor available); the output is the same for every N",
     Action::kRun,
     [](const char* count, TableOptions& o, std::string& error) {
       // parse_jobs gives 0 for whatever it refuses, which no valid count can be. The 0 then stays
       // in the options, but the parse ends as a usage error, and main does not run the evaluation
       // after one.
       o.jobs = parse_jobs(count);
       if (o.jobs != 0) return true;
       error = "the number of jobs must be a whole number from 1 to " + std::to_string(kMaxJobs) +
               ", not '" + std::string(count) + "'";
       return false;
     }},
    {"delimiter", '\0', "C",
     "the separator of the input's fields: , ; | or tab (\\t),\n"
     "instead of the one detected; also of CSV output",
     Action::kRun,
     [](const char* text, TableOptions& o, std::string& error) {
       const std::string_view t = text;
       // Without special quoting a shell passes \t as two characters, a backslash and a t, so that
       // spelling and the word tab both mean a tab, as does a real tab character. Other text must
       // be a single character: ";" gives ';', while ";;" and an empty argument give '\0', which
       // the next test refuses.
       const char c = t == "\\t" || t == "tab" ? '\t' : t.size() == 1 ? t.front() : '\0';
       // A quote opens a quoted field and CR or LF ends a line, so none of them can also separate
       // fields. Digits and the point occur within the numbers themselves: split at '.', 0.3438
       // would become two fields.
       if (c == '\0' || c == '"' || c == '\n' || c == '\r' || c == '.' || (c >= '0' && c <= '9')) {
         error = "the delimiter must be one character such as , ; | or \\t, not '" +
                 std::string(t) + "'";
         return false;
       }
       o.delimiter = c;
       return true;
     }},
    {"decimal-comma", '\0', nullptr,
     "read numbers with a decimal comma (0,3438) also when the\n"
     "separator is a comma; write CSV with decimal commas and ;",
     Action::kRun,
     [](const char*, TableOptions& o, std::string&) { return o.decimal_comma = true; }},
    {"input-format", '\0', "F",
     "read the input as csv (any separator), tsv or jsonl,\n"
     "instead of the format detected",
     Action::kRun,
     [](const char* name, TableOptions& o, std::string& error) {
       if (parse_input_format(name, o.input_format)) return true;
       error = "unknown input format '" + std::string(name) + "' (csv, tsv or jsonl)";
       return false;
     }},
    {"columns", '\0', "MAP",
     "the header names of the columns, as\n"
     "beta=NAME,diameter=NAME,reynolds=NAME,measured=NAME\n"
     "(any of them; a NAME in \"...\" may hold a comma)",
     Action::kRun,
     [](const char* text, TableOptions& o, std::string& error) {
       // The mapping parser writes its own error text, so nothing is added here.
       return parse_columns_option(text, o.columns, error);
     }},
    {"bom", '\0', nullptr,
     "write a UTF-8 byte-order mark first (csv and tsv), so\n"
     "that spreadsheets read the output as UTF-8",
     Action::kRun, [](const char*, TableOptions& o, std::string&) { return o.bom = true; }},
    {"help", '\0', nullptr, "show this text and exit", Action::kHelp, nullptr},
    {"version", '\0', nullptr, "show the version and exit", Action::kVersion, nullptr},
};

// getopt_long's value of an entry without a short name: beyond every char.
constexpr int kLongOnly = 256;

// The value that getopt_long returns for an entry: its short name where it has one, so that -j and
// --jobs come back alike, otherwise a number made from its index. The entry for --units, at index
// 2, gets 258. Starting at 256 keeps these numbers clear of the short names and of the '?' that
// getopt_long returns for an error.
int value_of(std::size_t entry) {
  const char short_name = kOptionTable[entry].short_name;
  return short_name != '\0' ? short_name : kLongOnly + static_cast<int>(entry);
}

// The inverse of value_of, found by trying each entry. It gives nullptr for '?', which holds as
// long as no entry takes '?' as its short name.
const OptionEntry* entry_of(int value) {
  for (std::size_t i = 0; i < std::size(kOptionTable); ++i) {
    if (value_of(i) == value) return &kOptionTable[i];
  }
  return nullptr;
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv) {
  // Both lists are read on every call of getopt_long, so they are built once before the loop and
  // kept until it ends.
  std::vector<option> longs;
  std::string shorts;
  for (std::size_t i = 0; i < std::size(kOptionTable); ++i) {
    const OptionEntry& e = kOptionTable[i];
    const int has_arg = e.argument != nullptr ? required_argument : no_argument;
    // The third member is null, which makes getopt_long return the fourth instead of storing it
    // through a pointer.
    longs.push_back({e.name, has_arg, nullptr, value_of(i)});
    if (e.short_name != '\0') {
      shorts += e.short_name;
      // The colon tells getopt_long that the letter takes an argument; with the present table the
      // string becomes "j:".
      if (e.argument != nullptr) shorts += ':';
    }
  }
  // getopt_long finds the end of the list by this entry of zeros; without it, the search would run
  // past the vector.
  longs.push_back({nullptr, 0, nullptr, 0});

  CommandLine line;
  // The default is set before the scan so that --jobs can overwrite it. It is capped because a
  // machine may have more processors than the number of jobs allowed.
  line.options.jobs = std::min(available_processors(), kMaxJobs);
  optind = 0;  // a fresh scan, as GNU getopt starts one
  for (;;) {
    const int c = getopt_long(argc, argv, shorts.c_str(), longs.data(), nullptr);
    if (c == -1) break;
    const OptionEntry* entry = entry_of(c);
    if (entry == nullptr) {  // getopt_long has said what is wrong
      line.action = Action::kUsageError;
      return line;
    }
    // Help and version win at once, whatever follows them, but not over an error before them:
    // "--help --units=ft" shows the help, while "--units=ft --help" is a usage error. This test
    // also keeps their null setters from being called.
    if (entry->action != Action::kRun) {
      line.action = entry->action;
      return line;
    }
    // optarg is null for an option without an argument; the setters of those entries ignore it.
    if (!entry->set(optarg, line.options, line.error)) {
      line.action = Action::kUsageError;
      return line;
    }
  }
  // After the scan optind is the index of the first operand. GNU getopt moves operands behind the
  // options as it goes, so "data.csv --summary" leaves data.csv there, just as the other order
  // does.
  if (argc - optind > 1) {
    line.action = Action::kUsageError;
    line.error = "more than one FILE given";
    return line;
  }
  // Points into argv, with no copy made, so it is valid as long as argv is. nullptr means that no
  // FILE was given, which evaluate reads as standard input, as it does "-".
  line.file = optind < argc ? argv[optind] : nullptr;
  // Tested after the scan because the two options may come in either order; a check in one setter
  // would miss the other coming later.
  if (line.options.bom && line.options.format == OutputFormat::kJsonLines) {
    line.action = Action::kUsageError;
    line.error = "--bom is for csv and tsv output (JSON text has no byte-order mark)";
  }
  return line;
}

std::string usage_text() {
  // Up to the marker, which ends this part just after the line that introduces the header names.
  std::string text(kUsageStart.substr(0, kUsageStart.find("Output rows:")));
  put_accepted_names(text);
  text += kUsageInputEnd;
  // The rest of the same text, marker included. If the marker were gone, find would return npos
  // and this substr would throw std::out_of_range, so --help would fail.
  text += kUsageStart.substr(kUsageStart.find("Output rows:"));
  for (const OptionEntry& e : kOptionTable) {
    std::string head = "  ";
    if (e.short_name != '\0') head += std::string("-") + e.short_name + ", ";
    head += std::string("--") + e.name;
    if (e.argument != nullptr) head += std::string("=") + e.argument;
    // A name too long for the column stands on a line of its own.
    if (head.size() >= kHelpColumn) {
      // An option as long as the help column or longer goes here, as it would leave no blank
      // before its help. "  --expansibility=FORM" has 22 characters and gets its own line; "
      // --input-format=F" has 18 and still fits, with one blank.
      text += head + '\n';
      head.clear();
    }
    // Pads to the column in both cases: a short option gets blanks after it, and the emptied head
    // becomes blanks alone, so the first help line starts in the same place either way.
    head.resize(kHelpColumn, ' ');
    std::string_view help = e.help;
    for (bool first = true; !help.empty(); first = false) {
      // Help texts carry no newline at their end, so on the last line find gives npos and the
      // minimum takes all that remains.
      const std::size_t end = std::min(help.find('\n'), help.size());
      text += first ? head : std::string(kHelpColumn, ' ');
      text += help.substr(0, end);
      text += '\n';
      // Steps over the newline as well. On the last line there is none, and end + 1 would pass the
      // end of the view, which remove_prefix does not allow; the minimum empties the view instead
      // and so ends the loop.
      help.remove_prefix(std::min(end + 1, help.size()));
    }
  }
  text += kUsageEnd;
  text += kBugReportLine;
  return text;
}

}  // namespace korvin
