#ifndef RUNTIME_RUNTIME_TEST_SUPPORT_H_
#define RUNTIME_RUNTIME_TEST_SUPPORT_H_

// Fakes shared by the tests of the maker's start-up code.

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "framework/base/process_runner.h"
#include "framework/console/prompt.h"
#include "runtime/pre_installer.h"

namespace tarvenix::test {

// Records every notice and question; questions get their default answer.
class RecordingPrompt : public Prompt {
 public:
  struct Shown {
    Type type;
    std::string title;
    std::string message;
  };
  Answer Confirm(Type type, const std::string& title, const std::string& message, Options,
                 Answer default_answer) override {
    questions.push_back({type, title, message});
    return default_answer;
  }
  void Message(Type type, const std::string& title, const std::string& message) override {
    messages.push_back({type, title, message});
  }
  std::vector<Shown> questions;
  std::vector<Shown> messages;
};

// Records command lines and answers them as the test says, never running
// anything.
class FakeRunner : public ProcessRunner {
 public:
  std::function<Result(const std::vector<std::string>&, const Options&)> answer =
      [](const std::vector<std::string>&, const Options&) {
        Result r;
        r.started = true;
        r.exit_code = 0;
        return r;
      };
  std::vector<std::vector<std::string>> commands;
  Result Run(const std::vector<std::string>& argv, const Options& options) override {
    commands.push_back(argv);
    return answer(argv, options);
  }
};

// The chooser's window, scripted: each wait gives the next choice; when the
// script has run out the window reports being closed.
class ScriptedDialog : public InstallModeDialog {
 public:
  explicit ScriptedDialog(std::vector<Choice> choices) : choices_(choices.begin(), choices.end()) {}
  Choice WaitForChoice() override {
    ++waits;
    if (choices_.empty()) return Choice::kClosed;
    Choice c = choices_.front();
    choices_.pop_front();
    return c;
  }
  void Close() override { ++closes; }
  int waits = 0;
  int closes = 0;

 private:
  std::deque<Choice> choices_;
};

}  // namespace tarvenix::test

#endif  // RUNTIME_RUNTIME_TEST_SUPPORT_H_
