#ifndef FRAMEWORK_UNPACK_UNPACKER_RESULT_H_
#define FRAMEWORK_UNPACK_UNPACKER_RESULT_H_

#include <string>

#include "archive/message_table.h"
#include "framework/console/prompt.h"

namespace tarvenix {

// The installer's exit status after a failed or cancelled unpacking.
inline constexpr int kUnpackFailedExitStatus = 4;

// How an unpacking ended.
struct UnpackResult {
  enum class Kind {
    kSuccess,
    kCancelled,    // the user cancelled; message "Copy operation cancelled"
    kPackFailure,  // a failure that ends a pack: "Failed to unpack pack: NAME"
                   // (cause: the I/O error) or "File execution failed"
    kOther,        // any other error, told by its own text
    kWarning,      // an error the user may choose to go on after
  };

  Kind kind = Kind::kSuccess;
  std::string message;
  std::string cause;  // the underlying error of a pack failure, may be empty

  bool ok() const { return kind == Kind::kSuccess; }
  // message, then ": " and the cause when there is one.
  std::string Text() const;

  static UnpackResult Success() { return {}; }
  static UnpackResult Failure(Kind kind, std::string message, std::string cause = "") {
    return {kind, std::move(message), std::move(cause)};
  }
};

// Tells the user how the unpacking ended and decides whether the installer
// goes on. Success: nothing is shown, true. Cancelled: the information
// "installer.cancelled", false. Pack failure: an error with the
// "installer.errorMessage" text, a line end and Text(), false. Other: an
// error with Text(), false. Warning: the question Text(), a line end and
// "installer.continueQuestion" (default no); true on yes, the installation
// staying unsuccessful. False means: end with kUnpackFailedExitStatus.
bool ReportUnpackResult(const UnpackResult& result, const MessageTable& messages, Prompt* prompt);

}  // namespace tarvenix

#endif  // FRAMEWORK_UNPACK_UNPACKER_RESULT_H_
