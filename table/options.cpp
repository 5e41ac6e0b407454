#include "table/options.h"

#include <getopt.h>

#include <algorithm>
#include <charconv>
#include <iterator>
#include <string_view>
#include <vector>

#include "cli/program_text.h"
#include "table/run/pipeline.h"

namespace korvin {
namespace {

constexpr std::string_view kUsageStart =
    "Usage: korvin-table [OPTION]... [FILE]\n"
    "Evaluates the API 1990, API 1985 and ASME 1984 flange-tap orifice equations,\n"
    "exactly as korvin does, and the ISO 5167-2:2003 equation for every row of a\n"
    "CSV file, or of standard input when FILE is absent or -, and checks each row\n"
    "against every equation's published limits.\n"
    "\n"
    "Input rows:   beta,diameter,reynolds[,measured]   (diameter in inches or mm), or\n"
    "              any order under a header naming them: beta|b, diameter|d|\n"
    "              diameter_in|diameter_mm, reynolds|re|re_d|r, measured|m|cd|\n"
    "              measured_cd (any case); other columns are carried to the output.\n"
    "              Fields may be quoted (RFC 4180); a missing measured Cd may be\n"
    "              empty, NA, N/A, NaN or null. UTF-8 or ASCII; LF, CRLF or CR.\n"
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
    "            Re >= 1260 beta^2 D(mm)\n"
    "  iso2003   beta 0.10 to 0.75, D 50 to 1000 mm, d >= 12.5 mm,\n"
    "            Re >= 5000 and Re >= 170 beta^2 D(mm)\n"
    "\n";

constexpr std::string_view kUsageEnd =
    "\n"
    "Exit status: 0 when every row was read, 1 when some rows were rejected (each\n"
    "reported on standard error) or --plot found no residual to draw, 2 when the\n"
    "file cannot be read, is not UTF-8 text, has a header that lacks beta,\n"
    "diameter or reynolds or names a column twice, has a first line over 65,536\n"
    "characters, the output or the plot cannot be written, or the command line is\n"
    "wrong.\n"
    "\n";

// The column where the help text of every option starts.
constexpr std::size_t kHelpColumn = 19;

using Action = CommandLine::Action;

// Sets the options from the argument (nullptr for an option without one);
// false, with error saying why, for an argument it cannot take.
using Setter = bool (*)(const char* argument, TableOptions& options, std::string& error);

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
  int n = 0;
  const char* const end = text.data() + text.size();
  const auto [stop, ec] = std::from_chars(text.data(), end, n);
  const bool digits_only = !text.empty() && text.front() != '-';
  return ec == std::errc() && stop == end && digits_only && n >= 1 && n <= kMaxJobs ? n : 0;
}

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
       const std::string_view u = unit;
       if (u != "mm" && u != "in") {
         error = "unknown unit '" + std::string(u) + "' (in or mm)";
         return false;
       }
       o.diameter_mm = u == "mm";
       return true;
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
    {"plot", '\0', "FILE.svg",
     "also draw the residuals of the rows with a measured Cd\n"
     "against the Reynolds number as an SVG picture (at most\n"
     "50,000 points per equation, an even sample beyond that)",
     Action::kRun,
     [](const char* path, TableOptions& o, std::string& error) {
       if (*path == '\0') {
         error = "option '--plot' needs a file name";
         return false;
       }
       o.plot_path = path;
       return true;
     }},
    {"jobs", 'j', "N",
     "evaluate on N threads, 1 to 256 (default: one per\n"
     "processor available); the output is the same for every N",
     Action::kRun,
     [](const char* count, TableOptions& o, std::string& error) {
       o.jobs = parse_jobs(count);
       if (o.jobs != 0) return true;
       error = "the number of jobs must be a whole number from 1 to " + std::to_string(kMaxJobs) +
               ", not '" + std::string(count) + "'";
       return false;
     }},
    {"help", '\0', nullptr, "show this text and exit", Action::kHelp, nullptr},
    {"version", '\0', nullptr, "show the version and exit", Action::kVersion, nullptr},
};

// getopt_long's value of an entry without a short name: beyond every char.
constexpr int kLongOnly = 256;

int value_of(std::size_t entry) {
  const char short_name = kOptionTable[entry].short_name;
  return short_name != '\0' ? short_name : kLongOnly + static_cast<int>(entry);
}

const OptionEntry* entry_of(int value) {
  for (std::size_t i = 0; i < std::size(kOptionTable); ++i) {
    if (value_of(i) == value) return &kOptionTable[i];
  }
  return nullptr;
}

}  // namespace

CommandLine parse_command_line(int argc, char** argv) {
  std::vector<option> longs;
  std::string shorts;
  for (std::size_t i = 0; i < std::size(kOptionTable); ++i) {
    const OptionEntry& e = kOptionTable[i];
    const int has_arg = e.argument != nullptr ? required_argument : no_argument;
    longs.push_back({e.name, has_arg, nullptr, value_of(i)});
    if (e.short_name != '\0') {
      shorts += e.short_name;
      if (e.argument != nullptr) shorts += ':';
    }
  }
  longs.push_back({nullptr, 0, nullptr, 0});

  CommandLine line;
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
    if (entry->action != Action::kRun) {
      line.action = entry->action;
      return line;
    }
    if (!entry->set(optarg, line.options, line.error)) {
      line.action = Action::kUsageError;
      return line;
    }
  }
  if (argc - optind > 1) {
    line.action = Action::kUsageError;
    line.error = "more than one FILE given";
    return line;
  }
  line.file = optind < argc ? argv[optind] : nullptr;
  return line;
}

std::string usage_text() {
  std::string text(kUsageStart);
  for (const OptionEntry& e : kOptionTable) {
    std::string head = "  ";
    if (e.short_name != '\0') head += std::string("-") + e.short_name + ", ";
    head += std::string("--") + e.name;
    if (e.argument != nullptr) head += std::string("=") + e.argument;
    head.resize(std::max(head.size() + 1, kHelpColumn), ' ');
    std::string_view help = e.help;
    for (bool first = true; !help.empty(); first = false) {
      const std::size_t end = std::min(help.find('\n'), help.size());
      text += first ? head : std::string(kHelpColumn, ' ');
      text += help.substr(0, end);
      text += '\n';
      help.remove_prefix(std::min(end + 1, help.size()));
    }
  }
  text += kUsageEnd;
  text += kBugReportLine;
  return text;
}

}  // namespace korvin
