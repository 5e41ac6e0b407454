// korvin-table's command line parsed as the program parses it: each option
// and its argument, the errors, the order of decisive options, and the help
// text built from the table.

#include "table/options.h"

#include <gtest/gtest.h>

#include <list>
#include <string>
#include <utility>
#include <vector>

namespace korvin {
namespace {

// getopt's own messages (unknown options, missing arguments) go to standard
// error; the tests see the action alone. The arguments live as long as the
// test program, as a program's do: the file operand points into them.
CommandLine parse(std::vector<std::string> given) {
  // A list doesn't relocate its elements when it grows, so the reference below and the characters
  // an earlier CommandLine's file points at keep their addresses however many parses follow.
  static std::list<std::vector<std::string>> kept;
  std::vector<std::string>& args = kept.emplace_back(std::move(given));
  // The program name has to go in before any pointer is taken: inserting at the front shifts the
  // strings, and a short string keeps its characters inside the object that moves.
  args.insert(args.begin(), "korvin-table");
  std::vector<char*> argv;
  // Only the strings must outlast the call. The array of pointers is local and gone after the
  // return, which is enough as long as results point at characters and not at slots of argv.
  for (std::string& a : args) argv.push_back(a.data());
  // The null is left out of the count: argc comes from args, argv has one entry more, as main's
  // arguments do. parse({"x.csv"}) passes 2 and an array of 3.
  argv.push_back(nullptr);
  return parse_command_line(static_cast<int>(args.size()), argv.data());
}

// Works in three steps: the defaults from an empty command line, many options set at once, then a
// table of forms that need care, such as limits, repeats, abbreviations and operands that look
// like options.
TEST(ParseCommandLine, EachOptionSetsItsValue) {
  const CommandLine none = parse({});
  EXPECT_EQ(none.action, CommandLine::Action::kRun);
  EXPECT_EQ(none.file, nullptr);
  EXPECT_FALSE(none.options.summary);
  // The default number of jobs isn't pinned to a value, only to the range that --jobs accepts, so
  // the test holds on machines of different sizes.
  EXPECT_GE(none.options.jobs, 1);
  EXPECT_LE(none.options.jobs, kMaxJobs);

  // Long options take their argument both after '=' and as the next word here. The values differ
  // from the defaults checked on none, so an option that was parsed but not stored would show.
  const CommandLine all =
      parse({"--summary", "--inside-limits", "--units=mm", "--format", "jsonl", "--plot=out.svg",
             "--plot-by", "meter", "--plot-x=beta", "-j", "4", "rows.csv"});
  // A failed parse stops the test here and prints its message, since the options of a usage error
  // say nothing worth comparing.
  ASSERT_EQ(all.action, CommandLine::Action::kRun) << all.error;
  EXPECT_TRUE(all.options.summary);
  EXPECT_TRUE(all.options.inside_limits);
  EXPECT_TRUE(all.options.diameter_mm);
  EXPECT_EQ(all.options.format, OutputFormat::kJsonLines);
  EXPECT_EQ(all.options.plot_path, "out.svg");
  EXPECT_EQ(all.options.plot_by, "meter");
  EXPECT_EQ(all.options.plot_x, PlotAxis::kBeta);
  EXPECT_EQ(none.options.plot_x, PlotAxis::kReynolds) << "the default axis";
  EXPECT_EQ(none.options.plot_by, "");
  EXPECT_EQ(all.options.jobs, 4);
  EXPECT_STREQ(all.file, "rows.csv");

  struct Case {
    std::vector<std::string> args;
    // 0 means that the row doesn't check the jobs. It can't be mistaken for a real count, because
    // 0 is refused as an argument.
    int jobs;
    bool mm;
    OutputFormat format;
    const char* file;
    const char* why;
  };
  // Each row expects complete values, not just the option it names: "-j1 --units=mm --units=in"
  // must end with diameter_mm false, so the second unit has to undo the first. In "-- --summary"
  // the second word is the file, although it is spelled like an option.
  const Case cases[] = {
      {{"--jobs=256"}, 256, false, OutputFormat::kCsv, nullptr, "the most jobs"},
      {{"-j1", "--units=mm", "--units=in"},
       1,
       false,
       OutputFormat::kCsv,
       nullptr,
       "the last unit wins"},
      {{"x.csv", "--format=tsv"}, 0, false, OutputFormat::kTsv, "x.csv", "options after the file"},
      {{"--sum", "--form=tsv"}, 0, false, OutputFormat::kTsv, nullptr, "abbreviations"},
      {{"--", "--summary"}, 0, false, OutputFormat::kCsv, "--summary", "-- ends the options"},
      {{"-"}, 0, false, OutputFormat::kCsv, "-", "- is a file operand"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const CommandLine line = parse(c.args);
    ASSERT_EQ(line.action, CommandLine::Action::kRun) << line.error;
    if (c.jobs != 0) {
      EXPECT_EQ(line.options.jobs, c.jobs);
    }
    EXPECT_EQ(line.options.diameter_mm, c.mm);
    EXPECT_EQ(line.options.format, c.format);
    // Null stands for no operand and is compared as a pointer. A name is compared by its
    // characters, because the expected literal and the parsed argument lie at different addresses.
    if (c.file == nullptr) {
      EXPECT_EQ(line.file, nullptr);
    } else {
      EXPECT_STREQ(line.file, c.file);
    }
  }
}

// The defaults come first, since most rows of the table name one of the two options and expect the
// other to keep its default.
TEST(ParseCommandLine, TapsAndExpansibility) {
  const CommandLine none = parse({});
  EXPECT_EQ(none.options.taps, Taps::kFlange);
  EXPECT_EQ(none.options.expansibility, Expansibility::kIso2003);
  struct Case {
    std::vector<std::string> args;
    Taps taps;
    Expansibility expansibility;
    const char* why;
  };
  // "Flange" gives the value that is also the default, so that row shows the spelling is accepted,
  // not that it changes anything. The last row goes to 1991 and back, so its 2003 can only come
  // from the second option.
  const Case cases[] = {
      {{"--taps=corner"}, Taps::kCorner, Expansibility::kIso2003, "corner taps"},
      {{"--taps", "D-D/2"}, Taps::kDD2, Expansibility::kIso2003, "D and D/2 taps"},
      {{"--taps=Flange"}, Taps::kFlange, Expansibility::kIso2003, "any case"},
      {{"--expansibility=1991"}, Taps::kFlange, Expansibility::k1991, "the earlier form"},
      {{"--expansibility=1991", "--expansibility=2003"},
       Taps::kFlange,
       Expansibility::kIso2003,
       "the last form wins"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const CommandLine line = parse(c.args);
    ASSERT_EQ(line.action, CommandLine::Action::kRun) << line.error;
    EXPECT_EQ(line.options.taps, c.taps);
    EXPECT_EQ(line.options.expansibility, c.expansibility);
  }
}

// The same pattern for --base. Its last row first moves away from the default, so ending at
// kIso2003 proves that the later option was applied and not ignored.
TEST(ParseCommandLine, BaseEquation) {
  EXPECT_EQ(parse({}).options.base, kIso2003);
  struct Case {
    std::vector<std::string> args;
    int base;
    const char* why;
  };
  const Case cases[] = {
      {{"--base=api1990"}, kApi1990, "API 1990"},
      {{"--base", "api1985"}, kApi1985, "API 1985, the argument apart"},
      {{"--base=asme1984"}, kAsme1984, "ASME 1984"},
      {{"--base=api1990", "--base=iso2003"}, kIso2003, "the last one wins"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const CommandLine line = parse(c.args);
    ASSERT_EQ(line.action, CommandLine::Action::kRun) << line.error;
    EXPECT_EQ(line.options.base, c.base);
  }
}

// The messages are compared whole, with the quoted argument in them, so a change of wording in the
// parser has to be made here too.
TEST(ParseCommandLine, WrongArgumentsSayWhy) {
  struct Case {
    std::vector<std::string> args;
    std::string error;  // "": getopt has said it
    const char* why;
  };
  // The job rows stand right outside the range, 0 and 257 around 1 to 256, and "+3" and "2x" show
  // that only plain digits count. "--plot=" has an argument, an empty one, so the parser must
  // refuse it itself; "--units" has none, and getopt reports that. In the --bom row the conflict
  // is known only once the later --format has been read.
  const Case cases[] = {
      {{"--units=cm"}, "unknown unit 'cm' (in or mm)", "a unit"},
      {{"--format=json"}, "unknown format 'json' (csv, tsv or jsonl)", "a format"},
      {{"--plot="}, "option '--plot' needs a file name", "no plot file"},
      {{"--plot-by="}, "option '--plot-by' needs a column name", "no plot column"},
      {{"--plot-x=re"}, "unknown plot axis 're' (reynolds, beta or diameter)", "a plot axis"},
      {{"-j", "0"}, "the number of jobs must be a whole number from 1 to 256, not '0'", "0 jobs"},
      {{"--jobs=257"},
       "the number of jobs must be a whole number from 1 to 256, not '257'",
       "too many"},
      {{"-j", "+3"}, "the number of jobs must be a whole number from 1 to 256, not '+3'", "a sign"},
      {{"-j", "2x"},
       "the number of jobs must be a whole number from 1 to 256, not '2x'",
       "not digits"},
      {{"a.csv", "b.csv"}, "more than one FILE given", "two files"},
      {{"--frobnicate"}, "", "an unknown option"},
      {{"--summary=yes"}, "", "an argument to a flag"},
      {{"--units"}, "", "a missing argument"},
      {{"--units=cm", "--format=json"}, "unknown unit 'cm' (in or mm)", "the first error counts"},
      {{"--taps=pipe"}, "unknown taps 'pipe' (flange, corner or D-D/2)", "taps"},
      {{"--expansibility=1989"}, "unknown expansibility '1989' (2003 or 1991)", "a form"},
      {{"--delimiter=;;"},
       "the delimiter must be one character such as , ; | or \\t, not ';;'",
       "two characters"},
      {{"--delimiter=."},
       "the delimiter must be one character such as , ; | or \\t, not '.'",
       "a decimal mark"},
      {{"--delimiter="},
       "the delimiter must be one character such as , ; | or \\t, not ''",
       "nothing"},
      {{"--input-format=xlsx"}, "unknown input format 'xlsx' (csv, tsv or jsonl)", "a format"},
      {{"--columns=beta"},
       "--columns takes FIELD=NAME pairs (beta, diameter, reynolds, measured), not \"beta\"",
       "a column map without a name"},
      {{"--bom", "--format=jsonl"},
       "--bom is for csv and tsv output (JSON text has no byte-order mark)",
       "a byte-order mark in JSON"},
      {{"--base=iso"},
       "unknown equation 'iso' (api1990, api1985, asme1984 or iso2003)",
       "an equation by another name"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const CommandLine line = parse(c.args);
    // The action is checked along with the text, because an empty error is expected in some rows
    // and would also fit a parse that went well.
    EXPECT_EQ(line.action, CommandLine::Action::kUsageError);
    EXPECT_EQ(line.error, c.error);
  }
}

// The options of reading and of spreadsheet output.
TEST(ParseCommandLine, ReadingAndSpreadsheetOptions) {
  struct Case {
    std::vector<std::string> args;
    // 0 means that no delimiter was given and it is to be detected. It stays 0 when only an input
    // format is named, even for TSV.
    char delimiter;
    bool decimal_comma;
    InputFormat input_format;
    bool bom;
    const char* why;
  };
  constexpr InputFormat kAuto = InputFormat::kAuto;
  // "\\t" in the source is two characters on the command line, a backslash and a t, while "\t" is
  // the tab byte. Both, and the word tab, must end as the same single character.
  const Case cases[] = {
      {{}, 0, false, kAuto, false, "nothing asked: all detected"},
      {{"--delimiter=;"}, ';', false, kAuto, false, "a semicolon"},
      {{"--delimiter", "\\t"}, '\t', false, kAuto, false, "a tab written \\t"},
      {{"--delimiter=tab"}, '\t', false, kAuto, false, "a tab by name"},
      {{"--delimiter=\t"}, '\t', false, kAuto, false, "a tab itself"},
      {{"--delimiter=|", "--decimal-comma"}, '|', true, kAuto, false, "a pipe, decimal commas"},
      {{"--input-format=jsonl"}, 0, false, InputFormat::kJsonLines, false, "JSON Lines"},
      {{"--input-format=tsv", "--bom"}, 0, false, InputFormat::kTsv, true, "TSV, a mark"},
      {{"--input-format=csv"}, 0, false, InputFormat::kDelimited, false, "CSV"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.why);
    const CommandLine line = parse(c.args);
    ASSERT_EQ(line.action, CommandLine::Action::kRun) << line.error;
    EXPECT_EQ(line.options.delimiter, c.delimiter);
    EXPECT_EQ(line.options.decimal_comma, c.decimal_comma);
    EXPECT_EQ(line.options.input_format, c.input_format);
    EXPECT_EQ(line.options.bom, c.bom);
  }
  // The quotes let a name contain a comma: "B, Verh." stays one name instead of being split at the
  // comma into a second pair, and the quotes themselves are dropped. The index follows the order
  // of the fields (beta 0, diameter 1, reynolds 2, measured 3), not the order in which the pairs
  // were given.
  const CommandLine columns = parse({"--columns=reynolds=Re-Zahl,beta=\"B, Verh.\""});
  ASSERT_EQ(columns.action, CommandLine::Action::kRun) << columns.error;
  EXPECT_EQ(columns.options.columns.names[0], "B, Verh.");
  EXPECT_EQ(columns.options.columns.names[2], "Re-Zahl");
  // The separator must change along with the decimal mark: with commas for both, 0,5 would read as
  // two fields.
  const RecordStyle style = record_style(parse({"--decimal-comma"}).options);
  EXPECT_EQ(style.csv.separator, ';') << "decimal commas bring semicolons to CSV output";
  EXPECT_TRUE(style.csv.decimal_comma);
}

// The help lists every header name each field is known by.
TEST(UsageText, ListsTheAcceptedHeaderNames) {
  const std::string help = usage_text();
  for (int f = 0; f < kNamedFieldCount; ++f) {
    SCOPED_TRACE(kNamedFields[f]);
    const std::string all = accepted_names(f);
    std::size_t start = 0;
    while (start < all.size()) {
      // find gives npos, the largest value, when no separator is left, so the minimum turns the
      // end of the last name into the end of the string.
      const std::size_t end = std::min(all.find(", ", start), all.size());
      const std::string name = all.substr(start, end - start);
      // The space in front and the mark behind keep a name from being found inside a longer one.
      // For "a, b" the searches are " a," and " b\n", so the help must also end the line after a
      // field's last name.
      EXPECT_NE(help.find(" " + name + (end == all.size() ? "\n" : ",")), std::string::npos)
          << name;
      // Skips the comma and the space. After the last name this passes the size, and the loop ends
      // before substr could be called with such a start.
      start = end + 2;
    }
  }
  // Each phrase must stand on one line of the help; wrapping the text in the middle of one makes
  // the search fail.
  for (const std::string& line : {std::string("comments come only before it"),
                                  std::string("byte for byte"), std::string("(0,3438)")}) {
    EXPECT_NE(help.find(line), std::string::npos) << line;
  }
  // Measures the lines in bytes, without their newline, up to the report line. That one is left
  // out because its address makes it longer than 80.
  std::size_t longest = 0;
  const std::size_t bugs = help.find("\nReport bugs");
  for (std::size_t at = 0; at < bugs;) {
    const std::size_t end = help.find('\n', at);
    longest = std::max(longest, end - at);
    at = end + 1;
  }
  EXPECT_LE(longest, 80u) << "the help fits a terminal";
}

// Each parse starts with --plot-x=diameter, so reynolds, the default, is seen to be set by its own
// option and not merely left alone.
TEST(ParseCommandLine, EveryPlotAxisByName) {
  struct Case {
    const char* arg;
    PlotAxis axis;
  };
  for (const Case& c :
       {Case{"--plot-x=reynolds", PlotAxis::kReynolds}, Case{"--plot-x=beta", PlotAxis::kBeta},
        Case{"--plot-x=diameter", PlotAxis::kDiameter}}) {
    SCOPED_TRACE(c.arg);
    const CommandLine line = parse({"--plot-x=diameter", c.arg});
    ASSERT_EQ(line.action, CommandLine::Action::kRun) << line.error;
    EXPECT_EQ(line.options.plot_x, c.axis) << "the last one wins";
  }
}

// --help and --version end the parse where they stand: what comes after them
// is not looked at, what comes before is.
TEST(ParseCommandLine, HelpAndVersionWhereTheyStand) {
  // The words after the decisive option would be usage errors if they were read: an unknown option
  // here, two files in the next line. The third line turns the order round, and the error wins.
  EXPECT_EQ(parse({"--help", "--frobnicate"}).action, CommandLine::Action::kHelp);
  EXPECT_EQ(parse({"--version", "a", "b"}).action, CommandLine::Action::kVersion);
  EXPECT_EQ(parse({"--units=cm", "--help"}).action, CommandLine::Action::kUsageError);
  EXPECT_EQ(parse({"--help", "--version"}).action, CommandLine::Action::kHelp);
}

// Parses one after another start afresh.
TEST(ParseCommandLine, EachParseStartsAfresh) {
  // getopt keeps its position in a global between calls. After this failure it stands at 2; a
  // second scan continuing from there would pass over x.csv, which is entry 1 of 2, and report no
  // file.
  EXPECT_EQ(parse({"--units=cm"}).action, CommandLine::Action::kUsageError);
  const CommandLine line = parse({"x.csv"});
  EXPECT_EQ(line.action, CommandLine::Action::kRun);
  EXPECT_STREQ(line.file, "x.csv");
}

// Every option of the table has its line in the help, at one column.
TEST(UsageText, EveryOptionAtOneColumn) {
  const std::string help = usage_text();
  // rfind with position 0 can match only at the very start, so this tests a prefix without
  // searching the whole text.
  EXPECT_EQ(help.rfind("Usage: korvin-table [OPTION]... [FILE]\n", 0), 0u);
  // The leading newline ties each option to the start of a line, and the spaces are part of what
  // is compared: descriptions begin after 19 characters. "--expansibility=FORM" is too long for
  // that, so its line ends after the name.
  for (const char* head :
       {"\n  --summary        write, instead of the rows, the count, mean, standard\n"
        "                   deviation,",
        "\n  --inside-limits  write each Cd", "\n  --units=UNIT     the unit",
        "\n  --format=F       write the rows", "\n  --plot=FILE      also draw",
        "\n  --plot-by=COLUMN colour the plot's points", "\n  --plot-x=AXIS    the plot's x axis",
        "\n  --taps=TAPS      the taps of rows", "\n  --expansibility=FORM\n",
        "\n  -j, --jobs=N     evaluate on N threads",
        "\n                   processor available); the output is the same for every N\n",
        "\n  --delimiter=C    the separator", "\n  --decimal-comma  read numbers",
        "\n  --input-format=F read the input", "\n  --columns=MAP    the header names",
        "\n  --bom            write a UTF-8 byte-order mark",
        "\n  --help           show this text and exit\n",
        "\n  --version        show the version and exit\n\nMessages:"}) {
    EXPECT_NE(help.find(head), std::string::npos) << head;
  }
  const std::string bugs =
      "\nReport bugs to the korvin issue tracker: "
      "<maintainers@users.noreply.c-seed-16947051.example>\n";
  // Comparing the tail, newline included, also shows that nothing follows the report line.
  EXPECT_EQ(help.substr(help.size() - bugs.size()), bugs);
}

}  // namespace
}  // namespace korvin
