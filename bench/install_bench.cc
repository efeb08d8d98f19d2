// install_bench: runs the unpacker on an installer file, unattended, into a
// directory, and prints what it did and how long it took. The benchmark
// script bench/install_bench.sh times it beside tar, unzip and cp.
//
//   install_bench --archive FILE --install-path DIR [--java-home DIR]
//                 [--skip-programs]
//
// --skip-programs: chmod and the packs' post-install programs are not started
// (each counts as having succeeded), so that only unpacking is measured.
// Exit status 0 on success, 4 when the unpacking failed, 2 on bad usage.

#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>

#include "framework/base/real_process_runner.h"
#include "framework/unpack/installer_fixture_test_support.h"
#include "framework/unpack/unpacker.h"

namespace tarvenix {
namespace {

// Answers every question with its default, as an unattended run does, and
// reports notices on standard error.
class UnattendedPrompt : public Prompt {
 public:
  Answer Confirm(Type, const std::string& title, const std::string& message, Options,
                 Answer default_answer) override {
    std::fprintf(stderr, "question: %s: %s\n", title.c_str(), message.c_str());
    return default_answer;
  }
  void Message(Type, const std::string& title, const std::string& message) override {
    std::fprintf(stderr, "%s: %s\n", title.c_str(), message.c_str());
  }
};

class CountingProgress : public ProgressListener {
 public:
  void StartAction(const std::string&, int pack_count) override { packs_ = pack_count; }
  void NextStep(const std::string&, int, int entry_count) override { entries_ += entry_count; }
  void Progress(int, const std::string&) override { ++files_; }
  void StopAction() override {}

  int packs_ = 0;
  long entries_ = 0;
  long files_ = 0;
};

class SkippingRunner : public ProcessRunner {
 public:
  Result Run(const std::vector<std::string>&, const Options&) override {
    Result result;
    result.started = true;
    result.exit_code = 0;
    return result;
  }
};

int Usage() {
  std::fprintf(stderr,
               "usage: install_bench --archive FILE --install-path DIR [--java-home DIR] "
               "[--skip-programs]\n");
  return 2;
}

int Main(int argc, char** argv) {
  std::string archive, install_path, java_home;
  bool skip_programs = false;
  for (int i = 1; i < argc; ++i) {
    const std::string arg = argv[i];
    if (arg == "--skip-programs") {
      skip_programs = true;
    } else if (i + 1 < argc && arg == "--archive") {
      archive = argv[++i];
    } else if (i + 1 < argc && arg == "--install-path") {
      install_path = argv[++i];
    } else if (i + 1 < argc && arg == "--java-home") {
      java_home = argv[++i];
    } else {
      return Usage();
    }
  }
  if (archive.empty() || install_path.empty()) return Usage();

  const auto start = std::chrono::steady_clock::now();
  std::string err;
  std::unique_ptr<test::FixtureSession> session =
      test::FixtureSession::Open(archive, install_path, &err);
  if (!session) {
    std::fprintf(stderr, "install_bench: %s\n", err.c_str());
    return 4;
  }
  session->data().java_home = java_home;

  UnattendedPrompt prompt;
  CountingProgress progress;
  RealProcessRunner real_runner;
  SkippingRunner skipping_runner;
  UnpackerEnvironment env;
  env.progress = &progress;
  env.prompt = &prompt;
  env.runner = skip_programs ? static_cast<ProcessRunner*>(&skipping_runner) : &real_runner;
  UnpackResult result = Unpacker(&session->data(), std::move(env)).Run();
  const double seconds =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!result.ok()) {
    std::fprintf(stderr, "install_bench: %s\n", result.Text().c_str());
    return 4;
  }
  std::printf("installed %d packs, %ld entries, %ld files in %.3f s\n", progress.packs_,
              progress.entries_, progress.files_, seconds);
  return 0;
}

}  // namespace
}  // namespace tarvenix

int main(int argc, char** argv) { return tarvenix::Main(argc, argv); }
