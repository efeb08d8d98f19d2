#ifndef FRAMEWORK_UNPACK_OVERRIDE_RULE_H_
#define FRAMEWORK_UNPACK_OVERRIDE_RULE_H_

#include <cstdint>
#include <string>

#include "archive/message_table.h"
#include "archive/pack_file_record.h"
#include "framework/console/prompt.h"

namespace tarvenix {

// The question asked before an existing file of an "ask" type is replaced.
struct OverwriteQuestion {
  std::string title;  // "InstallPanel.overwrite.title" text, " - ", the file name
  std::string text;   // "InstallPanel.overwrite.question" text, the absolute path
  // What Enter, a closed dialog or an unattended run answers: yes for
  // OVERRIDE_ASK_TRUE, no for OVERRIDE_ASK_FALSE.
  Prompt::Answer default_answer = Prompt::Answer::kNo;
};

OverwriteQuestion MakeOverwriteQuestion(OverrideType type, const std::string& absolute_path,
                                        const MessageTable& messages);

// Whether an existing target is replaced:
//   OVERRIDE_TRUE   always;          OVERRIDE_FALSE  never;
//   OVERRIDE_UPDATE when the existing file is older than the record's mtime
//                   (both in milliseconds since 1970);
//   OVERRIDE_ASK_*  when `prompt` answers yes to MakeOverwriteQuestion.
bool ShouldOverwrite(OverrideType type, const std::string& absolute_path, int64_t existing_mtime_ms,
                     int64_t record_mtime_ms, const MessageTable& messages, Prompt* prompt);

}  // namespace tarvenix

#endif  // FRAMEWORK_UNPACK_OVERRIDE_RULE_H_
