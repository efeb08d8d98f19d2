/*
 * Checks the parser and the usage text without touching the file system: arguments go in as
 * vectors and the results are compared, so the files named need not exist. Three of the tests run
 * a table of rows, each row with a fresh CommandLine and a label made of its arguments that shows
 * which one failed. Accepted lines are compared by their fields, refused ones by the exact
 * message, so rewording a message means changing it here too.
 */
#include "framework/install/command_line.h"

#include <gtest/gtest.h>

namespace tarvenix {
namespace {

using Args = std::vector<std::string>;
using Action = CommandLine::Action;

// Each row pins the action together with mode(), because several actions share one mode: -console
// and -options-template t both report kConsole. Fields a row leaves empty are compared too, so a
// value that lands in the wrong field fails.
TEST(CommandLineTest, ModesAndTheirFiles) {
  struct Case {
    Args args;
    Action action;
    InstallerMode mode;
    std::string options_file;
    bool system_options;
    std::string answer_file;
  };
  const Case cases[] = {
      {{}, Action::kGraphical, InstallerMode::kGraphical, "", false, ""},
      {{"-debug", "-logfile", "l.txt"},
       Action::kGraphical,
       InstallerMode::kGraphical,
       "",
       false,
       ""},
      {{"-console"}, Action::kConsole, InstallerMode::kConsole, "", false, ""},
      {{"-options", "p.properties"},
       Action::kProperties,
       InstallerMode::kConsole,
       "p.properties",
       false,
       ""},
      {{"-console", "-options", "p"}, Action::kProperties, InstallerMode::kConsole, "p", false, ""},
      {{"-options", "p", "-console"}, Action::kProperties, InstallerMode::kConsole, "p", false, ""},
      {{"-options-system"}, Action::kProperties, InstallerMode::kConsole, "", true, ""},
      {{"-options-auto", "p"}, Action::kProperties, InstallerMode::kConsole, "p", true, ""},
      {{"-options-template", "t"},
       Action::kOptionsTemplate,
       InstallerMode::kConsole,
       "t",
       false,
       ""},
      {{"auto-install.xml"},
       Action::kAutomated,
       InstallerMode::kAutomated,
       "",
       false,
       "auto-install.xml"},
      {{"-auto", "a b.xml"}, Action::kAutomated, InstallerMode::kAutomated, "", false, "a b.xml"},
      {{"a.xml", "-auto"}, Action::kAutomated, InstallerMode::kAutomated, "", false, "a.xml"},
      // Anything that is not an option names an answer file, a dash or not.
      {{"-Console"}, Action::kAutomated, InstallerMode::kAutomated, "", false, "-Console"},
      {{"--console"}, Action::kAutomated, InstallerMode::kAutomated, "", false, "--console"},
  };
  for (const Case& c : cases) {
    std::string label = ::testing::PrintToString(c.args);
    CommandLine cl;
    std::string err;
    // ASSERT ends the whole test at the first refused row, since the fields of a refused line are
    // not a result; the EXPECT lines below let the remaining rows run.
    ASSERT_TRUE(ParseCommandLine(c.args, &cl, &err)) << label << ": " << err;
    EXPECT_EQ(cl.action, c.action) << label;
    EXPECT_EQ(cl.mode(), c.mode) << label;
    EXPECT_EQ(cl.options_file, c.options_file) << label;
    EXPECT_EQ(cl.system_options, c.system_options) << label;
    EXPECT_EQ(cl.answer_file, c.answer_file) << label;
  }
}

// The answer file stands last, so each setting before it must consume exactly its own value: if
// -media left /mnt/cd behind, that would become the answer file and answers.xml would be refused
// as a second one.
TEST(CommandLineTest, SettingsCombineWithEveryMode) {
  CommandLine cl;
  std::string err;
  ASSERT_TRUE(ParseCommandLine(
      {"-language", "eng", "-defaults-file", "d.properties", "-trace", "-stacktrace", "-media",
       "/mnt/cd", "-logfile", "/tmp/x.log", "-debug", "answers.xml"},
      &cl, &err))
      << err;
  EXPECT_EQ(cl.action, Action::kAutomated);
  EXPECT_EQ(cl.language, "eng");
  EXPECT_EQ(cl.defaults_file, "d.properties");
  EXPECT_EQ(cl.log_file, "/tmp/x.log");
  EXPECT_EQ(cl.media_dir, "/mnt/cd");
  EXPECT_TRUE(cl.debug);
  EXPECT_TRUE(cl.trace);
  EXPECT_TRUE(cl.stacktrace);
}

TEST(CommandLineTest, ContradictoryOrIncompleteCommandLinesSayWhy) {
  struct Case {
    Args args;
    const char* err;
  };
  // A conflict names the later argument first: a.xml b.xml complains of 'b.xml'. The row -auto
  // -console differs, because -auto is checked after the loop and so comes first in the message
  // wherever it stood.
  const Case cases[] = {
      {{"-options"}, "option -options needs a value"},
      {{"-logfile"}, "option -logfile needs a value"},
      {{"-logfile", ""}, "option -logfile needs a non-empty value"},
      {{"-language", "eng", "-language", "deu"}, "option -language given twice"},
      {{"-auto"}, "-auto needs an answer file"},
      {{"-auto", "-auto", "a.xml"}, "option -auto given twice"},
      {{"-auto", "-console"}, "'-auto' cannot be combined with '-console'"},
      {{"a.xml", "b.xml"}, "'b.xml' cannot be combined with 'a.xml'"},
      {{"-console", "a.xml"}, "'a.xml' cannot be combined with '-console'"},
      {{"-options", "p", "a.xml"}, "'a.xml' cannot be combined with '-options'"},
      {{"-options", "p", "-options-system"},
       "'-options-system' cannot be combined with '-options'"},
      {{"-options-template", "t", "-console"},
       "'-console' cannot be combined with '-options-template'"},
      {{""}, "an empty argument names no answer file"},
  };
  for (const Case& c : cases) {
    std::string label = ::testing::PrintToString(c.args);
    CommandLine cl;
    std::string err;
    EXPECT_FALSE(ParseCommandLine(c.args, &cl, &err)) << label;
    EXPECT_EQ(err, c.err) << label;
  }
}

TEST(CommandLineTest, HelpAndVersionWinOverTheRestOfTheLine) {
  struct Case {
    Args args;
    Action action;
  };
  // The row a.xml b.xml -version would be refused by the second pass and is answered because the
  // first returns earlier. In the last row the first pass skips --version as the value of
  // -logfile, and the second then finds -console.
  const Case cases[] = {
      {{"-help"}, Action::kHelp},
      {{"--help"}, Action::kHelp},
      {{"-h"}, Action::kHelp},
      {{"-?"}, Action::kHelp},
      {{"-version"}, Action::kVersion},
      {{"--version"}, Action::kVersion},
      // Asked for next to a mode, or on a line that would be refused.
      {{"-console", "--help"}, Action::kHelp},
      {{"a.xml", "b.xml", "-version"}, Action::kVersion},
      {{"-options", "p", "-h"}, Action::kHelp},
      {{"-verify"}, Action::kVerify},
      // As the value of an option it is a file name like any other.
      {{"-options", "-help"}, Action::kProperties},
      {{"-logfile", "--version", "-console"}, Action::kConsole},
  };
  for (const Case& c : cases) {
    std::string label = ::testing::PrintToString(c.args);
    CommandLine cl;
    std::string err;
    ASSERT_TRUE(ParseCommandLine(c.args, &cl, &err)) << label << ": " << err;
    EXPECT_EQ(cl.action, c.action) << label;
  }
  // -verify has no such precedence: it takes the place of the mode as -console does, so the two
  // conflict.
  CommandLine cl;
  std::string err;
  EXPECT_FALSE(ParseCommandLine({"-verify", "-console"}, &cl, &err));
  EXPECT_EQ(err, "'-console' cannot be combined with '-verify'");
}

TEST(CommandLineTest, UsageNamesEveryOption) {
  std::string usage = CommandLineUsage();
  // The blank in "-options " keeps longer names, such as -options-system, from satisfying the
  // search for the plain option.
  for (const char* option :
       {"-console", "-auto", "-options ", "-options-template", "-options-system", "-options-auto",
        "-defaults-file", "-language", "-logfile", "-debug", "-trace", "-stacktrace", "-media",
        "-verify", "--help", "-?", "--version"}) {
    EXPECT_NE(usage.find(option), std::string::npos) << option;
  }
}

}  // namespace
}  // namespace tarvenix
