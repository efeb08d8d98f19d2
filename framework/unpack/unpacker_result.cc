/*
 * Turns the outcome of an unpacking into text and into at most one message or question, and tells
 * the caller whether to go on.
 */
#include "framework/unpack/unpacker_result.h"

namespace tarvenix {

std::string UnpackResult::Text() const { return cause.empty() ? message : message + ": " + cause; }

bool ReportUnpackResult(const UnpackResult& result, const MessageTable& messages, Prompt* prompt) {
  using Kind = UnpackResult::Kind;
  switch (result.kind) {
    case Kind::kSuccess:
      return true;
    case Kind::kCancelled:
      prompt->Message(Prompt::Type::kInformation, messages.Get("installer.Message"),
                      messages.Get("installer.cancelled"));
      return false;
    case Kind::kPackFailure:
      prompt->Message(Prompt::Type::kError, messages.Get("installer.error"),
                      messages.Get("installer.errorMessage") + "\n" + result.Text());
      return false;
    case Kind::kOther:
      prompt->Message(Prompt::Type::kError, messages.Get("installer.error"), result.Text());
      return false;
    case Kind::kWarning:
      // Any answer but kYes, not just kNo, ends the installation.
      return prompt->Confirm(Prompt::Type::kWarning, messages.Get("installer.warning"),
                             result.Text() + "\n" + messages.Get("installer.continueQuestion"),
                             Prompt::Options::kYesNo, Prompt::Answer::kNo) == Prompt::Answer::kYes;
  }
  // Each enumerator has returned above, so this is reached with a value outside the enumeration,
  // which counts as a failure.
  return false;
}

}  // namespace tarvenix
