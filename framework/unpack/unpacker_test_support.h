#ifndef FRAMEWORK_UNPACK_UNPACKER_TEST_SUPPORT_H_
#define FRAMEWORK_UNPACK_UNPACKER_TEST_SUPPORT_H_

// Recording fakes of the unpacker's collaborators, shared by its tests.

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "common/test_support.h"
#include "framework/base/process_runner.h"
#include "framework/console/prompt.h"
#include "framework/unpack/installer_listener.h"
#include "framework/unpack/progress_listener.h"

namespace tarvenix::test {

// Every event as one line, listeners and progress into the same trace so
// their relative order shows.
using Trace = std::vector<std::string>;

class RecordingProgress : public ProgressListener {
 public:
  explicit RecordingProgress(Trace* trace) : trace_(trace) {}
  void StartAction(const std::string& name, int pack_count) override {
    trace_->push_back("start " + name + " " + std::to_string(pack_count));
  }
  void NextStep(const std::string& pack_name, int pack_number, int entry_count) override {
    trace_->push_back("step '" + pack_name + "' " + std::to_string(pack_number) + " " +
                      std::to_string(entry_count));
  }
  void Progress(int position, const std::string& path) override {
    trace_->push_back("progress " + std::to_string(position) + " " + path);
  }
  void StopAction() override {
    trace_->push_back("stop");
    if (on_stop) on_stop();
  }

  // Called at the end of StopAction, to look at the run as the listener sees it then.
  std::function<void()> on_stop;

 private:
  Trace* trace_;
};

class RecordingListener : public InstallerListener {
 public:
  RecordingListener(Trace* trace, bool file_listener) : trace_(trace), files_(file_listener) {}

  // The listener refuses the event whose trace line equals this.
  std::string fail_at;

  bool Initialise(std::string*) override { return true; }
  bool IsFileListener() override { return files_; }
  bool BeforePacks(const std::vector<PackRecord>& packs, ProgressListener*,
                   std::string* err) override {
    return Note("beforePacks " + std::to_string(packs.size()), err);
  }
  bool BeforePack(const PackRecord& pack, int index, std::string* err) override {
    return Note("beforePack " + pack.name.value_or("") + " " + std::to_string(index), err);
  }
  bool AfterPack(const PackRecord& pack, int index, std::string* err) override {
    return Note("afterPack " + pack.name.value_or("") + " " + std::to_string(index), err);
  }
  bool AfterPacks(const std::vector<PackRecord>& packs, ProgressListener*,
                  std::string* err) override {
    return Note("afterPacks " + std::to_string(packs.size()), err);
  }
  bool BeforeDir(const std::string& dir, const PackFileRecord*, const PackRecord&,
                 std::string* err) override {
    return Note("beforeDir " + dir, err);
  }
  bool AfterDir(const std::string& dir, const PackFileRecord*, const PackRecord&,
                std::string* err) override {
    return Note("afterDir " + dir, err);
  }
  bool BeforeFile(const std::string& path, const PackFileRecord&, const PackRecord&,
                  std::string* err) override {
    return Note("beforeFile " + path, err);
  }
  bool AfterFile(const std::string& path, const PackFileRecord&, const PackRecord&,
                 std::string* err) override {
    return Note("afterFile " + path, err);
  }

 private:
  bool Note(const std::string& line, std::string* err) {
    trace_->push_back(line);
    if (line != fail_at) return true;
    *err = "listener refused " + line;
    return false;
  }

  Trace* trace_;
  bool files_;
};

// Answers questions from a script (by title prefix), or with the default.
class ScriptedPrompt : public Prompt {
 public:
  struct Asked {
    Type type;
    std::string title;
    std::string message;
    Answer default_answer;
  };
  std::vector<Asked> confirms;
  std::vector<Asked> messages;
  std::map<std::string, Answer> answers;  // title prefix -> answer

  Answer Confirm(Type type, const std::string& title, const std::string& message, Options,
                 Answer default_answer) override {
    confirms.push_back({type, title, message, default_answer});
    for (const auto& [prefix, answer] : answers) {
      if (title.starts_with(prefix)) return answer;
    }
    return default_answer;
  }
  void Message(Type type, const std::string& title, const std::string& message) override {
    messages.push_back({type, title, message, Answer::kOk});
  }
};

// Runs programs for real through RunProcess; records every command line.
class TestProcessRunner : public ProcessRunner {
 public:
  std::vector<std::vector<std::string>> commands;
  // When set, decides instead of running: returns the result to give.
  std::function<Result(const std::vector<std::string>&)> fake;

  Result Run(const std::vector<std::string>& argv, const Options& options) override {
    commands.push_back(argv);
    if (fake) return fake(argv);
    ProcessOptions process;
    process.cwd = options.cwd;
    ProcessResult run = RunProcess(argv, process);
    Result result;
    // RunProcess's child reports a failed exec this way.
    result.started = !(run.exit_code == 127 && run.err.starts_with("exec "));
    result.exit_code = run.exit_code;
    if (!result.started) result.error = run.err;
    if (options.capture_output) {
      result.out = run.out;
      result.err = run.err;
    }
    return result;
  }
};

}  // namespace tarvenix::test

#endif  // FRAMEWORK_UNPACK_UNPACKER_TEST_SUPPORT_H_
