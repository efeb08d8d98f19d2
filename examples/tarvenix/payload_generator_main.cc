// tarvenix-payload: writes the demo payload tree of the installer, or with --plan only
// reports what it would write. See examples/tarvenix/README.md.

#include <algorithm>
#include <charconv>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <string>
#include <string_view>
#include <thread>

#include "examples/tarvenix/payload_plan.h"
#include "examples/tarvenix/payload_writer.h"

namespace {

constexpr char kUsage[] =
    "usage: tarvenix-payload --out DIR [--scale small|full] [--seed N] [--jobs N]\n"
    "                        --launcher FILE --app-jar FILE --filemanager-jar FILE\n"
    "                        --bridge-jar FILE --copy-jre FILE --setup-desktop-entry FILE\n"
    "                        --uninstall-script FILE\n"
    "       tarvenix-payload --plan [--scale ...] [--seed N] <the same input files>\n";

// Returns the exit status for a bad command line, so that main can return the call directly.
// Failures in planning or writing give 1 instead.
int Usage(const std::string& problem) {
  std::fprintf(stderr, "tarvenix-payload: %s\n%s", problem.c_str(), kUsage);
  return 2;
}

// Accepts decimal digits only: from_chars takes no leading space or plus sign, and no minus for an
// unsigned type. The end check rejects "12x", although *out already holds 12 by then, so callers
// must not use it after a failure. A value beyond 64 bits fails as well.
bool ParseNumber(std::string_view text, uint64_t* out) {
  auto r = std::from_chars(text.data(), text.data() + text.size(), *out);
  return r.ec == std::errc() && r.ptr == text.data() + text.size() && !text.empty();
}

// Prints planned sizes, so the table is the same for --plan and after a real run.
void PrintSummary(const tarvenix::PayloadPlan& plan) {
  uint64_t files = 0, dirs = 0, bytes = 0;
  for (const tarvenix::PackPlan& pack : plan.packs) {
    std::printf("%-30s %-19s %6zu files %4zu directories %12llu bytes\n", pack.name.c_str(),
                (pack.directory + "/").c_str(), pack.files.size(), pack.directories.size(),
                static_cast<unsigned long long>(pack.TotalBytes()));
    files += pack.files.size();
    dirs += pack.directories.size();
    bytes += pack.TotalBytes();
  }
  std::printf("%-30s %-19s %6llu files %4llu directories %12llu bytes\n", "total", "",
              static_cast<unsigned long long>(files), static_cast<unsigned long long>(dirs),
              static_cast<unsigned long long>(bytes));
}

}  // namespace

int main(int argc, char** argv) {
  tarvenix::PayloadOptions options;
  std::string out_dir;
  bool plan_only = false;
  // hardware_concurrency may return 0 when the count is unknown, hence the lower bound. The cap of
  // 4 applies to this default only; --jobs may go up to 64.
  uint64_t jobs = std::clamp(std::thread::hardware_concurrency(), 1u, 4u);
  // The values point into options, which must stay in place while arguments are parsed. An input
  // left out stays empty, and MakePayloadPlan reports it by its option name.
  std::map<std::string_view, std::string*> inputs = {
      {"--launcher", &options.inputs.launcher},
      {"--app-jar", &options.inputs.app_jar},
      {"--filemanager-jar", &options.inputs.filemanager_jar},
      {"--bridge-jar", &options.inputs.bridge_jar},
      {"--copy-jre", &options.inputs.copy_jre},
      {"--setup-desktop-entry", &options.inputs.setup_desktop_entry},
      {"--uninstall-script", &options.inputs.uninstall_script},
  };
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (arg == "--help" || arg == "-h") {
      std::fputs(kUsage, stdout);
      return 0;
    }
    // Options without a value are handled before the check for one, so --plan may come last.
    if (arg == "--plan") {
      plan_only = true;
      continue;
    }
    if (i + 1 >= argc) return Usage("missing value after " + std::string(arg));
    // The next argument is taken as the value even if it starts with dashes. A repeated option
    // overrides the earlier one.
    std::string_view value = argv[++i];
    if (auto it = inputs.find(arg); it != inputs.end()) {
      *it->second = value;
    } else if (arg == "--out") {
      out_dir = value;
    } else if (arg == "--scale") {
      if (value == "small") {
        options.scale = tarvenix::Scale::kSmall;
      } else if (value == "full") {
        options.scale = tarvenix::Scale::kFull;
      } else {
        return Usage("--scale takes small or full, not " + std::string(value));
      }
    } else if (arg == "--seed") {
      if (!ParseNumber(value, &options.seed)) {
        return Usage("--seed takes a number, not " + std::string(value));
      }
    } else if (arg == "--jobs") {
      // This range also makes the later cast to int lossless.
      if (!ParseNumber(value, &jobs) || jobs < 1 || jobs > 64) {
        return Usage("--jobs takes a number from 1 to 64, not " + std::string(value));
      }
    } else {
      return Usage("unknown option " + std::string(arg));
    }
  }
  // Checked after the loop, so that --plan and --out may come in any order.
  if (!plan_only && out_dir.empty()) return Usage("--out is required");

  std::string err;
  tarvenix::PayloadPlan plan;
  // Planning comes before any writing, so a bad input or size is reported before WritePayload is
  // called.
  if (!tarvenix::MakePayloadPlan(options, &plan, &err)) {
    std::fprintf(stderr, "tarvenix-payload: %s\n", err.c_str());
    return 1;
  }
  if (plan_only) {
    PrintSummary(plan);
    return 0;
  }
  // Only the writing is timed, not the planning. steady_clock isn't affected by changes to the
  // system time.
  auto start = std::chrono::steady_clock::now();
  if (!tarvenix::WritePayload(plan, out_dir, static_cast<int>(jobs), &err)) {
    std::fprintf(stderr, "tarvenix-payload: %s\n", err.c_str());
    return 1;
  }
  double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  PrintSummary(plan);
  std::printf("written to %s in %.2f s\n", out_dir.c_str(), seconds);
  return 0;
}
