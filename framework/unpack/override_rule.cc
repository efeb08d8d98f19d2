/*
 * Decides whether an existing target gives way to a packed file, asking the user for the two ask
 * types with a question whose default follows the type.
 */
#include "framework/unpack/override_rule.h"

#include "framework/base/target_path.h"

namespace tarvenix {

OverwriteQuestion MakeOverwriteQuestion(OverrideType type, const std::string& absolute_path,
                                        const MessageTable& messages) {
  OverwriteQuestion q;
  q.title =
      messages.Get("InstallPanel.overwrite.title") + " - " + std::string(BaseName(absolute_path));
  q.text = messages.Get("InstallPanel.overwrite.question") + absolute_path;
  q.default_answer = type == OverrideType::kAskTrue ? Prompt::Answer::kYes : Prompt::Answer::kNo;
  return q;
}

bool ShouldOverwrite(OverrideType type, const std::string& absolute_path, int64_t existing_mtime_ms,
                     int64_t record_mtime_ms, const MessageTable& messages, Prompt* prompt) {
  switch (type) {
    case OverrideType::kTrue:
      return true;
    case OverrideType::kFalse:
      return false;
    case OverrideType::kUpdate:
      // The comparison is strict, so equal times keep the existing file: 999 against 1000 is
      // replaced, 1000 against 1000 is not.
      return existing_mtime_ms < record_mtime_ms;
    case OverrideType::kAskTrue:
    case OverrideType::kAskFalse: {
      OverwriteQuestion q = MakeOverwriteQuestion(type, absolute_path, messages);
      return prompt->Confirm(Prompt::Type::kQuestion, q.title, q.text, Prompt::Options::kYesNo,
                             q.default_answer) == Prompt::Answer::kYes;
    }
  }
  // Reached when type holds a value outside the enumerators above; the existing file is then kept.
  return false;
}

}  // namespace tarvenix
