#ifndef TESTS_PTY_SESSION_H_
#define TESTS_PTY_SESSION_H_

#include <sys/types.h>

#include <chrono>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "common/scoped_fd.h"

namespace tarvenix::e2e {

// A program running on a real pseudo-terminal, driven like a user at a
// terminal: wait for a text to appear, type a line. Output is kept with the
// terminal's CR LF turned into LF. The child is killed when the session is
// destroyed before it ended.
class PtySession {
 public:
  struct Options {
    std::string cwd;
    // Variables to set ("NAME" -> value) or, with nullopt, to remove.
    std::map<std::string, std::optional<std::string>> env;
    unsigned short columns = 100;
  };

  static std::unique_ptr<PtySession> Start(const std::vector<std::string>& argv,
                                           const Options& options, std::string* err);
  ~PtySession();
  PtySession(const PtySession&) = delete;
  PtySession& operator=(const PtySession&) = delete;

  // Waits until `text` appears in the output after the end of the previous
  // match. False when the program ends or `timeout` passes first.
  bool Expect(const std::string& text, std::chrono::seconds timeout = std::chrono::seconds(120));
  // Types `line` and Enter.
  void SendLine(const std::string& line);
  // Types raw bytes.
  void Send(const std::string& bytes);
  // Waits for the program to end (reading what it still prints); its exit
  // status, 128 + signal when killed, -1 on timeout.
  int Wait(std::chrono::seconds timeout = std::chrono::seconds(300));

  // Everything printed so far.
  const std::string& transcript() const { return transcript_; }

 private:
  PtySession(pid_t pid, ScopedFd master) : pid_(pid), master_(std::move(master)) {}
  // Reads what is available within `wait`; false once the terminal is closed.
  bool ReadSome(std::chrono::milliseconds wait);

  pid_t pid_;
  ScopedFd master_;
  std::string transcript_;
  size_t matched_ = 0;
  bool pending_cr_ = false;
  std::optional<int> status_;
};

}  // namespace tarvenix::e2e

#endif  // TESTS_PTY_SESSION_H_
