/*
 * Scripts the console installer's prompts as data and plays them on a terminal. The longer script
 * extends the shorter one, so a changed page needs changing in one place only.
 */
#include "tests/console_dialogue.h"

namespace tarvenix::e2e {

std::vector<DialogueStep> ConsolePagesThroughTarget(const std::string& dir) {
  // The target prompt is cut at its bracket, so the text after it may vary.
  return {
      {"Press 1 to continue, 2 to quit, 3 to redisplay", "1"},
      {"Press 1 to accept, 2 to reject, 3 to redisplay", "1"},
      {"Press Enter to continue, X to exit", ""},
      {"Press anything to continue", ""},
      {"Select target path [", dir},
  };
}

std::vector<DialogueStep> ConsoleInstallationSavingAnswers(const std::string& dir,
                                                           const std::string& answers) {
  std::vector<DialogueStep> steps = ConsolePagesThroughTarget(dir);
  steps.push_back({"Generate an automatic installation script", "y"});
  steps.push_back({"Select the installation script (path must be absolute)[", answers});
  return steps;
}

bool AnswerDialogue(PtySession& term, const std::vector<DialogueStep>& steps, std::string* err) {
  for (const DialogueStep& step : steps) {
    // Each reply waits for its prompt; after a missing one, nothing more is typed.
    if (!term.Expect(step.expected)) {
      *err = "waiting for: " + step.expected + "\n" + term.transcript();
      return false;
    }
    term.SendLine(step.reply);
  }
  return true;
}

}  // namespace tarvenix::e2e
