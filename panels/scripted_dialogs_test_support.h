#ifndef PANELS_SCRIPTED_DIALOGS_TEST_SUPPORT_H_
#define PANELS_SCRIPTED_DIALOGS_TEST_SUPPORT_H_

// The wizard's dialogs, scripted: what a graphical page asked and told, in
// the order shown, each as one readable line.

#include <deque>
#include <string>
#include <vector>

#include "framework/console/prompt.h"

namespace tarvenix::test {

// Notices are written "[type] Title: message", questions "[type] Title:
// message {choices, preselected}". Questions take the next scripted answer,
// or their preselected one when the script has run out.
class ScriptedDialogs : public Prompt {
 public:
  explicit ScriptedDialogs(std::deque<Answer> answers = {}) : answers_(std::move(answers)) {}

  Answer Confirm(Type type, const std::string& title, const std::string& message, Options options,
                 Answer default_answer) override {
    shown.push_back("[" + TypeName(type) + "] " + title + ": " + message + " {" +
                    OptionsName(options) + ", " + AnswerName(default_answer) + "}");
    if (answers_.empty()) return default_answer;
    Answer answer = answers_.front();
    answers_.pop_front();
    return answer;
  }
  void Message(Type type, const std::string& title, const std::string& message) override {
    shown.push_back("[" + TypeName(type) + "] " + title + ": " + message);
  }

  std::vector<std::string> shown;

  static std::string TypeName(Type type) {
    switch (type) {
      case Type::kInformation:
        return "information";
      case Type::kWarning:
        return "warning";
      case Type::kError:
        return "error";
      case Type::kQuestion:
        return "question";
    }
    return "?";
  }
  static std::string OptionsName(Options options) {
    switch (options) {
      case Options::kYesNo:
        return "Yes/No";
      case Options::kYesNoCancel:
        return "Yes/No/Cancel";
      case Options::kOkCancel:
        return "OK/Cancel";
    }
    return "?";
  }
  static std::string AnswerName(Answer answer) {
    switch (answer) {
      case Answer::kYes:
        return "Yes";
      case Answer::kNo:
        return "No";
      case Answer::kCancel:
        return "Cancel";
      case Answer::kOk:
        return "OK";
    }
    return "?";
  }

 private:
  std::deque<Answer> answers_;
};

}  // namespace tarvenix::test

#endif  // PANELS_SCRIPTED_DIALOGS_TEST_SUPPORT_H_
