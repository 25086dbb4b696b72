// The one command-line table every tool parses through.
#include "tools/command_line/command_line.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace zelvane::tools {
namespace {

// A tool with a flag, a valued option under two names and operands, recording what it took.
struct Recorder {
  // Holds one entry per accepted argument, in the order the callbacks ran, so comparing the whole
  // vector checks order as well as content.
  std::vector<std::string> taken;
  // The callbacks capture this, so the Recorder must stay alive and in place for as long as the
  // returned CommandLine is used.
  CommandLine line() {
    CommandLine line;
    line.program = "zelvane-test";
    line.usage = "usage: zelvane-test [--flag] [-o FILE] [--count N] THING...";
    line.options = {
        {{"--flag"},
         "",
         "a flag",
         [this](std::string_view name, std::string_view) -> base::Status {
           taken.push_back(std::string(name));
           return {};
         }},
        {{"-o", "--output"},
         "FILE",
         "a file",
         [this](std::string_view name, std::string_view value) -> base::Status {
           // Joining with '=' shows where name and value were split: '--output=x=y' must arrive as
           // name '--output' and value 'x=y', cut at the first '=' only.
           taken.push_back(std::string(name) + "=" + std::string(value));
           return {};
         }},
        {{"--count"},
         "N",
         "a number",
         [this](std::string_view name, std::string_view value) -> base::Status {
           const base::Result<long> n = wholeNumberIn(name, value, 1, 9);
           // A refused number returns before the push, so '--count 0' leaves taken empty and only
           // the error tells of it.
           if (!n) return base::failure(n.error());
           taken.push_back("count " + std::to_string(*n));
           return {};
         }},
    };
    line.operand = [this](std::string_view operand) -> base::Status {
      taken.push_back("operand " + std::string(operand));
      return {};
    };
    // An empty record becomes an error here, yet '--version' alone is expected to give no error,
    // so this check must not decide the result of a version request.
    line.finish = [this]() -> base::Status {
      if (taken.empty()) return base::failure("nothing given");
      return {};
    };
    return line;
  }
};

TEST(CommandLine, ReadsEachArgumentByTheTable) {
  struct Case {
    std::vector<std::string_view> arguments;
    Outcome outcome;
    std::vector<std::string> taken;
    std::string error;
  };
  // After '--' even '--flag' is an operand. '--help' ends the reading: the operand before it is
  // kept and the '--bogus' behind it is not reported. A flag given a value is refused with the
  // whole argument quoted, and an explicit empty value for -o is accepted, unlike a missing one.
  const Case cases[] = {
      {{"--flag", "a", "-o", "f.png", "b"},
       Outcome::Run,
       {"--flag", "operand a", "-o=f.png", "operand b"},
       ""},
      {{"--output=x=y", "--count", "3"}, Outcome::Run, {"--output=x=y", "count 3"}, ""},
      {{"--", "--flag", "-"}, Outcome::Run, {"operand --flag", "operand -"}, ""},
      {{"-o", ""}, Outcome::Run, {"-o="}, ""},
      {{"a", "--help", "--bogus"}, Outcome::Help, {"operand a"}, ""},
      {{"--version"}, Outcome::Version, {}, ""},
      {{"--bogus"}, Outcome::Error, {}, "unknown option '--bogus'"},
      {{"--flag=1"}, Outcome::Error, {}, "unknown option '--flag=1'"},
      {{"-o"}, Outcome::Error, {}, "-o needs a value"},
      {{"--count", "0"}, Outcome::Error, {}, "--count takes a whole number from 1 to 9, not '0'"},
      {{"--count", "+3"}, Outcome::Error, {}, "--count takes a whole number from 1 to 9, not '+3'"},
      {{}, Outcome::Error, {}, "nothing given"},
  };
  for (const Case& c : cases) {
    // The last case has no arguments, so element 0 may be read only after the empty check.
    SCOPED_TRACE(c.arguments.empty() ? std::string("(none)") : std::string(c.arguments[0]));
    // A fresh recorder for each case, since entries left from an earlier one would also keep
    // finish from failing.
    Recorder recorder;
    const Parsed parsed = parseCommandLine(recorder.line(), c.arguments);
    EXPECT_EQ(parsed.outcome, c.outcome);
    EXPECT_EQ(parsed.error, c.error);
    EXPECT_EQ(recorder.taken, c.taken);
  }
}

// zelvane's own line: what the table does not know is named and passed over, the rest read as
// ever, and a value missing at the end is an empty one.
TEST(CommandLine, AnUnknownOptionCanBeNamedAndPassedOver) {
  struct Case {
    std::vector<std::string_view> arguments;
    std::vector<std::string> taken;
    std::vector<std::string> unknown;
  };
  // The third case ends in a bare '-o', which is an error in the test above; with unknownOption
  // set it is taken as '-o='. '--' still turns '--bogus' into an operand, so it is not reported as
  // unknown.
  const Case cases[] = {
      {{"--bogus", "--flag", "a"}, {"--flag", "operand a"}, {"--bogus"}},
      {{"-x", "--flag=1", "--count", "2"}, {"count 2"}, {"-x", "--flag=1"}},
      {{"--flag", "-o"}, {"--flag", "-o="}, {}},
      {{"--", "--bogus"}, {"operand --bogus"}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.arguments[0]));
    Recorder recorder;
    std::vector<std::string> unknown;
    CommandLine line = recorder.line();
    // Setting this callback is the only difference from the strict table. It copies each view into
    // a string owned by the test.
    line.unknownOption = [&unknown](std::string_view argument) { unknown.emplace_back(argument); };
    const Parsed parsed = parseCommandLine(line, c.arguments);
    EXPECT_EQ(parsed.outcome, Outcome::Run);
    EXPECT_EQ(recorder.taken, c.taken);
    EXPECT_EQ(unknown, c.unknown);
  }
}

TEST(CommandLine, HelpListsEveryOptionInOneColumn) {
  Recorder recorder;
  CommandLine line = recorder.line();
  line.about = "Tests.";
  // Entry 1 is -o/--output, the widest: two spaces, 17 characters and two more spaces put the help
  // text at column 21, where its second line must start too.
  line.options[1].help = "a file\nover two lines";
  EXPECT_EQ(helpText(line),
            "usage: zelvane-test [--flag] [-o FILE] [--count N] THING...\n"
            "Tests.\n"
            "  --flag             a flag\n"
            "  -o, --output FILE  a file\n"
            "                     over two lines\n"
            "  --count N          a number\n"
            "  -h, --help         show this and stop\n"
            "  --version          show the version and stop\n");
  // The epilogue has no newline at either end; the expected text has a blank line before it and a
  // newline after it.
  line.epilogue = "Files:\n  f  a file";
  EXPECT_TRUE(helpText(line).ends_with("show the version and stop\n\nFiles:\n  f  a file\n"));
}

// The takers every tool's table uses: what each keeps, and each refusal naming the option as
// it was typed (or as the taker names it, for a number).
TEST(CommandLine, SharedTakersKeepTheValueOrRefuseItInOneLine) {
  std::string file = "before";
  std::string png = "before";
  long number = -1;
  const Take fileName = takeFileName(file);
  const Take pngName = takePngName(png);
  // The name is fixed when the taker is made, which is why '-c 10' below is refused under
  // '--count'.
  const Take count = takeWholeNumber("--count", 1, 9, [&number](long n) { number = n; });
  struct Case {
    const Take* take;
    std::string_view name, value;
    std::string error;
  };
  const Case cases[] = {
      {&fileName, "--glyphs", "my letters.dat", ""},
      {&fileName, "--glyphs", "", "--glyphs needs a file name"},
      {&pngName, "--output", "out.png", ""},
      {&pngName, "-o", "", "-o needs a file name"},
      {&pngName, "-o", "out.jpg",
       "'out.jpg' would be a PNG file under a .jpg name; name it out.png"},
      {&count, "--count", "7", ""},
      {&count, "-c", "10", "--count takes a whole number from 1 to 9, not '10'"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.name) + " " + std::string(c.value));
    const base::Status taken = (*c.take)(c.name, c.value);
    // The error is read only when the status is a failure; success is compared as an empty string.
    EXPECT_EQ(taken ? "" : taken.error(), c.error);
  }
  EXPECT_EQ(file, "my letters.dat");
  // Two refused names came after 'out.png', so finding it here shows that a refusal leaves the
  // stored value untouched.
  EXPECT_EQ(png, "out.png");
  EXPECT_EQ(number, 7);
}

}  // namespace
}  // namespace zelvane::tools
