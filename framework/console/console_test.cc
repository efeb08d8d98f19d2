// The console primitives: the real console on piped input and on a
// pseudo-terminal, the location answers, the console prompt.

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <thread>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/scoped_fd.h"
#include "common/test_support.h"
#include "framework/console/console_prompt.h"
#include "framework/console/console_questions.h"
#include "framework/console/location_answer.h"
#include "framework/console/scripted_console.h"
#include "framework/console/stream_prompt.h"
#include "framework/console/terminal_console.h"

namespace tarvenix {
namespace {

// A console reading `input` from a pipe (no terminal) and writing to a
// temporary file.
class PipedConsole {
 public:
  explicit PipedConsole(const std::string& input) {
    int p[2];
    EXPECT_EQ(::pipe(p), 0);
    // The input is written before anything reads it, so it must fit in the pipe's buffer or this
    // call would block.
    EXPECT_EQ(::write(p[1], input.data(), input.size()), static_cast<ssize_t>(input.size()));
    ::close(p[1]);
    // With the write end closed above, the reader meets the end of file after the last byte
    // instead of waiting for more.
    in_ = ::fdopen(p[0], "r");
    out_ = std::tmpfile();
    console_ = std::make_unique<TerminalConsole>(in_, out_);
  }
  ~PipedConsole() {
    // The console was given both streams, so it is destroyed before they are closed.
    console_.reset();
    std::fclose(in_);
    std::fclose(out_);
  }
  TerminalConsole& console() { return *console_; }
  // Reads the whole file back from its start. Reading up to EOF leaves the position at the end, so
  // later console output is appended and not written over the beginning.
  std::string output() {
    std::fflush(out_);
    std::rewind(out_);
    std::string s;
    for (int c; (c = std::fgetc(out_)) != EOF;) s += static_cast<char>(c);
    return s;
  }

 private:
  std::FILE* in_ = nullptr;
  std::FILE* out_ = nullptr;
  std::unique_ptr<TerminalConsole> console_;
};

TEST(TerminalConsoleTest, PipedInputIsReadLineByLineUntilItEnds) {
  // Covers a "\r\n" ending, an empty line, which is an answer and not the end, and a last line
  // without a line end.
  PipedConsole piped("first\r\nsecond\n\nlast without end");
  TerminalConsole& c = piped.console();
  EXPECT_FALSE(c.line_editing());
  EXPECT_EQ(c.ReadLine("1> "), "first");
  EXPECT_EQ(c.ReadLine("2> "), "second");
  EXPECT_EQ(c.ReadLine("3> "), "");
  EXPECT_EQ(c.ReadLine("4> "), "last without end");
  // The end of input lasts: further reads keep giving nullopt. WaitForByte shows no prompt, so it
  // leaves no trace in the output checked below.
  for (int i = 0; i < 3; ++i) EXPECT_EQ(c.ReadLine("x> "), std::nullopt);
  EXPECT_FALSE(c.WaitForByte());
  EXPECT_EQ(c.ReadLocation("path> ", "/d", "/h"), std::nullopt);
  c.Println("done");
  // Piped answers are not echoed: each prompt's line is ended after reading.
  EXPECT_EQ(piped.output(), "1> \n2> \n3> \n4> \nx> \nx> \nx> \npath> \ndone\n");
}

TEST(TerminalConsoleTest, LocationAndByteOnPipedInput) {
  PipedConsole piped("  ~/inst/  \nk\n\n");
  TerminalConsole& c = piped.console();
  // Trimming gives "~/inst/", the home directory replaces "~", and the trailing slash is dropped.
  EXPECT_EQ(c.ReadLocation("Select target path [/d] ", "/d", "/home/u"), "/home/u/inst");
  EXPECT_TRUE(c.WaitForByte());  // 'k'
  EXPECT_TRUE(c.WaitForByte());  // its line end
  // Two bytes were taken above, 'k' and its "\n", so what remains is one empty line, which selects
  // the default.
  EXPECT_EQ(c.ReadLocation("again ", "/d", "/home/u"), "/d");
}

TEST(TerminalConsoleTest, WidthFromColumnsWhenNotATerminal) {
  // The output is a temporary file, so there is no window size to ask for and COLUMNS decides.
  PipedConsole piped("");
  const char* saved = std::getenv("COLUMNS");
  // The value is copied because setenv and unsetenv below may invalidate the text getenv returned;
  // afterwards the pointer only tells whether the variable was set.
  std::string saved_value = saved ? saved : "";
  struct Case {
    const char* columns;  // nullptr: unset
    int width;
  };
  // A value counts only if all of it is a positive number, so "40x" gives 80 and not 40.
  const Case cases[] = {{"132", 132}, {nullptr, 80}, {"", 80},   {"wide", 80},
                        {"0", 80},    {"-5", 80},    {"40x", 80}};
  for (const Case& c : cases) {
    if (c.columns) {
      ::setenv("COLUMNS", c.columns, 1);
    } else {
      ::unsetenv("COLUMNS");
    }
    EXPECT_EQ(piped.console().Width(), c.width) << (c.columns ? c.columns : "(unset)");
  }
  if (saved) {
    ::setenv("COLUMNS", saved_value.c_str(), 1);
  } else {
    ::unsetenv("COLUMNS");
  }
}

TEST(LocationAnswerTest, Normalization) {
  struct Case {
    const char* answer;
    const char* expected;
  };
  // Only one trailing slash is dropped, so "/opt/x//" keeps one. A "~" is expanded only alone or
  // directly before "/", which leaves "~other/x" and "a~/b" as typed.
  const Case cases[] = {
      {"", "/default"},
      {"   \t", "/default"},
      {" /opt/x ", "/opt/x"},
      {"/opt/x/", "/opt/x"},
      {"/opt/x//", "/opt/x/"},
      {"/", "/"},
      {"~", "/home/u"},
      {"~/", "/home/u"},
      {"~/a b/", "/home/u/a b"},
      {"~other/x", "~other/x"},
      {"relative/dir", "relative/dir"},
      {"a~/b", "a~/b"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(NormalizeLocationAnswer(c.answer, "/default", "/home/u"), c.expected)
        << "'" << c.answer << "'";
  }
}

TEST(LocationAnswerTest, FileNameCandidates) {
  test::TempDir dir;
  // Writing a file below inst-a and .hidden makes them directories, while inst-b and other are
  // plain files; the expected "/" endings depend on this.
  test::WriteFile(dir.Path("home/inst-a/x"), "");
  test::WriteFile(dir.Path("home/inst-b"), "");
  test::WriteFile(dir.Path("home/.hidden/x"), "");
  test::WriteFile(dir.Path("home/other"), "");
  std::string home = dir.Path("home");
  using V = std::vector<std::string>;
  // Candidates are bare entry names without the typed directory part, whether that was given in
  // full or with "~".
  EXPECT_EQ(FileNameCandidates(home + "/inst", home), (V{"inst-a/", "inst-b"}));
  EXPECT_EQ(FileNameCandidates("~/inst-a", home), (V{"inst-a/"}));
  EXPECT_EQ(FileNameCandidates("~/", home), (V{"inst-a/", "inst-b", "other"}));
  EXPECT_EQ(FileNameCandidates("~/.h", home), (V{".hidden/"}));
  EXPECT_EQ(FileNameCandidates("~/none", home), V{});
  EXPECT_EQ(FileNameCandidates(home + "/missing/", home), V{});
  // A lone "~" completes to "~/" without listing anything; the next completion then lists the home
  // directory.
  EXPECT_EQ(FileNameCandidates("~", home), (V{"~/"}));
  EXPECT_EQ(CommonPrefix({"inst-a/", "inst-b"}), "inst-");
  EXPECT_EQ(CommonPrefix({}), "");
}

// The real console on a pseudo-terminal: libedit reads the line, Tab
// completes a file name in the location prompt.
TEST(TerminalConsoleTest, LocationPromptCompletesFileNamesOnATerminal) {
  test::TempDir dir;
  test::WriteFile(dir.Path("home/Programs/Tarvenix/x"), "");
  std::string home = dir.Path("home");
  int master = -1, slave = -1;
  ASSERT_EQ(::openpty(&master, &slave, nullptr, nullptr, nullptr), 0);
  ScopedFd master_fd(master);
  std::FILE* in = ::fdopen(slave, "r");
  // Each fclose closes its own descriptor, so the output stream gets a duplicate of the slave
  // instead of sharing the one `in` owns.
  std::FILE* out = ::fdopen(::dup(slave), "w");
  ASSERT_TRUE(in && out);
  std::optional<std::string> answer;
  {
    // The inner scope destroys the console before the streams it uses are closed.
    TerminalConsole console(in, out);
    ASSERT_TRUE(console.line_editing());
    // Output must be drained while the console reads, or the terminal fills.
    std::string typed = "~/Pro\tTar\t\n";
    std::thread feeder([&] {
      // The pause gives ReadLocation time to set up the terminal before the first key arrives.
      std::this_thread::sleep_for(std::chrono::milliseconds(200));
      for (char ch : typed) {
        (void)!::write(master, &ch, 1);
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
      }
    });
    std::thread drain([&] {
      char buf[4096];
      pollfd p{master, POLLIN, 0};
      // The loop ends after 1.5 seconds without output. That is longer than the feeder's 200 ms
      // start delay and its 30 ms gaps, so the drain does not stop while keys are still being
      // typed.
      while (::poll(&p, 1, 1500) > 0 && ::read(master, buf, sizeof buf) > 0) {
      }
    });
    answer = console.ReadLocation("Select target path [/d] ", "/d", home);
    // Both threads must be joined before the scope ends, since destroying a joinable std::thread
    // terminates the program.
    feeder.join();
    drain.join();
  }
  std::fclose(in);
  std::fclose(out);
  // Each Tab has a single candidate: "~/Pro" becomes "~/Programs/", then "Tar" becomes
  // "Tarvenix/". Normalizing the submitted line expands "~" and drops the last slash.
  EXPECT_EQ(answer, home + "/Programs/Tarvenix");
}

TEST(ConsolePromptTest, AnswersAndTheirDefaults) {
  MessageTable messages;
  messages.Set("ConsoleInstaller.yesNo", "Enter Y for Yes, N for No:");
  using A = Prompt::Answer;
  using O = Prompt::Options;
  struct Case {
    std::vector<std::string> input;
    O options;
    A default_answer;
    A expected;
    // The read that meets the end of input counts too, so {"maybe"} under kYesNo gives 2.
    size_t asked;  // prompts shown
  };
  // Most defaults differ from the expected answer, so a result taken from the default by mistake
  // would show. With {"y"} under kOkCancel the text is refused and the ended input then gives the
  // default kCancel.
  const Case cases[] = {
      {{"y"}, O::kYesNo, A::kNo, A::kYes, 1},
      {{" YES "}, O::kYesNo, A::kNo, A::kYes, 1},
      {{"n"}, O::kYesNo, A::kYes, A::kNo, 1},
      {{""}, O::kYesNo, A::kNo, A::kNo, 1},
      {{""}, O::kYesNo, A::kYes, A::kYes, 1},
      {{}, O::kYesNo, A::kNo, A::kNo, 1},
      {{"maybe", "1", "No"}, O::kYesNo, A::kYes, A::kNo, 3},
      {{"maybe"}, O::kYesNo, A::kYes, A::kYes, 2},  // then the input ends
      {{"c"}, O::kYesNo, A::kNo, A::kNo, 2},        // no cancel offered
      {{"c"}, O::kYesNoCancel, A::kNo, A::kCancel, 1},
      {{"y"}, O::kOkCancel, A::kCancel, A::kCancel, 2},
      {{"ok"}, O::kOkCancel, A::kCancel, A::kOk, 1},
  };
  for (const Case& c : cases) {
    std::string label = ::testing::PrintToString(c.input);
    ScriptedConsole console(c.input);
    ConsolePrompt prompt(console, messages);
    EXPECT_EQ(
        prompt.Confirm(Prompt::Type::kQuestion, "Title", "Go on?", c.options, c.default_answer),
        c.expected)
        << label;
    EXPECT_EQ(console.prompts().size(), c.asked) << label;
    // The message is printed once, ahead of the first prompt, however often the question repeats.
    EXPECT_EQ(console.OutputLines().front(), "Go on?") << label;
  }
  ScriptedConsole console({"y"});
  ConsolePrompt(console, messages).Confirm(Prompt::Type::kQuestion, "T", "Q", O::kYesNo, A::kNo);
  // The text comes from the message table, and Confirm adds the space at its end.
  EXPECT_EQ(console.prompts(), std::vector<std::string>{"Enter Y for Yes, N for No: "});
}

TEST(ConsoleQuestionsTest, NumberedChoice) {
  struct Case {
    std::vector<std::string> input;
    std::optional<int> answer;
    size_t asked;
  };
  // Signs and dots are refused because only digits are accepted, while "01" reads as 1. The twenty
  // nines exceed the length limit and are refused before any arithmetic.
  const Case cases[] = {
      {{"1"}, 1, 1},
      {{" 3 "}, 3, 1},
      {{"", "x", "0", "4", "2"}, 2, 5},
      {{"-1", "+2"}, std::nullopt, 3},
      {{}, std::nullopt, 1},
      {{"1.0", "01"}, 1, 2},
      {{"99999999999999999999"}, std::nullopt, 2},
  };
  for (const Case& c : cases) {
    ScriptedConsole console(c.input);
    EXPECT_EQ(AskNumberedChoice(console, "Press 1 to continue, 2 to quit, 3 to redisplay", 1, 3),
              c.answer)
        << ::testing::PrintToString(c.input);
    EXPECT_EQ(console.prompts().size(), c.asked) << ::testing::PrintToString(c.input);
  }
}

TEST(ConsoleQuestionsTest, YesNo) {
  struct Case {
    std::vector<std::string> input;
    std::optional<bool> default_answer;
    std::optional<bool> answer;
  };
  // The default stands for a blank line only: {"maybe"} with default true ends in nullopt, whereas
  // ConsolePrompt::Confirm returns its default at the end of input.
  const Case cases[] = {
      {{"Y"}, std::nullopt, true},   {{"no"}, true, false},
      {{""}, false, false},          {{"", "yes"}, std::nullopt, true},
      {{"maybe", "n"}, true, false}, {{"maybe"}, true, std::nullopt},
  };
  for (const Case& c : cases) {
    ScriptedConsole console(c.input);
    EXPECT_EQ(AskYesNo(console, "Overwrite? [N] ", c.default_answer), c.answer)
        << ::testing::PrintToString(c.input);
  }
}

TEST(StreamPromptTest, WritesAndTakesTheDefault) {
  std::FILE* f = std::tmpfile();
  // The prompt writes to the descriptor directly, past the buffer of `f`, so the text is already
  // in the file when it is read back.
  StreamPrompt prompt(::fileno(f));
  EXPECT_EQ(prompt.Confirm(Prompt::Type::kWarning, "T", "Start anyway?", Prompt::Options::kYesNo,
                           Prompt::Answer::kNo),
            Prompt::Answer::kNo);
  prompt.Message(Prompt::Type::kError, "Installation Error", "It failed");
  // Stream and descriptor share one file offset, which the writes moved to the end.
  std::rewind(f);
  std::string s;
  for (int c; (c = std::fgetc(f)) != EOF;) s += static_cast<char>(c);
  std::fclose(f);
  // Neither the titles nor the types appear in the text.
  EXPECT_EQ(s, "Start anyway?\n[answered: no]\nIt failed\n");
}

}  // namespace
}  // namespace tarvenix
