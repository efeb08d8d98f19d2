#ifndef TESTS_CONSOLE_DIALOGUE_H_
#define TESTS_CONSOLE_DIALOGUE_H_

#include <string>
#include <vector>

#include "tests/pty_session.h"

namespace tarvenix::e2e {

// One exchange with the console installer: wait for `expected`, type `reply`.
struct DialogueStep {
  std::string expected;
  std::string reply;
};

// The console installation's pages from the first one up to and including
// the target path, which is answered with `dir`: unpacking starts after the
// last step.
std::vector<DialogueStep> ConsolePagesThroughTarget(const std::string& dir);

// A whole console installation into `dir` that saves an answer file at
// `answers` at the end.
std::vector<DialogueStep> ConsoleInstallationSavingAnswers(const std::string& dir,
                                                           const std::string& answers);

// Plays `steps` on `term` in order. On a prompt that does not come, false
// with `err` naming it and holding the transcript so far.
bool AnswerDialogue(PtySession& term, const std::vector<DialogueStep>& steps, std::string* err);

}  // namespace tarvenix::e2e

#endif  // TESTS_CONSOLE_DIALOGUE_H_
