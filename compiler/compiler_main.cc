// tarvenix-compile: builds an installer file from an installer description.

#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "compiler/compiler_version.h"
#include "compiler/description_parser.h"
#include "compiler/engine_forms.h"
#include "compiler/installer_compiler.h"
#include "compiler/progress_display.h"

namespace {

constexpr char kUsage[] =
    "usage: tarvenix-compile [options] -o OUTPUT DESCRIPTION\n"
    "  -o, --output FILE      the installer file to write\n"
    "  -D NAME=VALUE          define ${NAME} for the description (repeatable)\n"
    "  --fixed-time SECONDS   give every archive entry this time (seconds since 1970, UTC)\n"
    "  --threads N            compression threads (default: one per processor)\n"
    "  --level N              deflate level, 1 to 9 (default 3)\n"
    "  --quiet                no progress line, even on a terminal\n"
    "  -h, --help             this text\n"
    "  --version              the compiler's version and description format\n"
    "environment:\n"
    "  SOURCE_DATE_EPOCH      seconds since 1970 (UTC) for every time the installer records,\n"
    "                         entries and installed files alike (--fixed-time still sets the\n"
    "                         entries' own)\n";

int UsageError(const std::string& what) {
  std::fprintf(stderr, "tarvenix-compile: %s\n%s", what.c_str(), kUsage);
  return 2;
}

template <typename T>
bool ParseNumber(std::string_view text, T min, T max, T* out) {
  T value{};
  auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || ec != std::errc() || ptr != text.data() + text.size() || value < min ||
      value > max) {
    return false;
  }
  *out = value;
  return true;
}

// Several independent errors come one a line, each with the program's name.
int ReportErrors(std::string err) {
  for (size_t at = 0; (at = err.find('\n', at)) != std::string::npos; at += 1) {
    err.insert(at + 1, "tarvenix-compile: ");
  }
  std::fprintf(stderr, "tarvenix-compile: %s\n", err.c_str());
  return 1;
}

// The line of a "FILE:LINE: what" message about `file`.
long LineOf(const std::string& file, std::string_view message) {
  message.remove_prefix(std::min(message.size(), file.size() + 1));
  long line = 0;
  std::from_chars(message.data(), message.data() + message.size(), line);
  return line;
}

// A description that was read to its end despite errors is also checked for
// pages and listeners the engine lacks, so that one run names every fault, in
// the order of the description's lines.
std::string WithMissingEngineForms(const std::string& err,
                                   const tarvenix::InstallerDescription& partial) {
  std::vector<std::string> lines;
  for (size_t start = 0; start <= err.size();) {
    size_t end = std::min(err.find('\n', start), err.size());
    lines.push_back(err.substr(start, end - start));
    start = end + 1;
  }
  for (std::string& missing : tarvenix::MissingEngineForms(partial)) {
    lines.push_back(std::move(missing));
  }
  std::stable_sort(lines.begin(), lines.end(), [&](const std::string& a, const std::string& b) {
    return LineOf(partial.path, a) < LineOf(partial.path, b);
  });
  std::string all;
  for (const std::string& line : lines) all += (all.empty() ? "" : "\n") + line;
  return all;
}

}  // namespace

int main(int argc, char** argv) {
  tarvenix::BuildDefines defines;
  tarvenix::CompileOptions options;
  std::optional<std::string> description_path;
  bool quiet = false;
  for (int i = 1; i < argc; ++i) {
    std::string_view arg = argv[i];
    // Options that take a value accept it as the next argument.
    auto value = [&](std::string_view* out) {
      if (i + 1 >= argc) return false;
      *out = argv[++i];
      return true;
    };
    std::string_view v;
    if (arg == "-h" || arg == "--help") {
      std::fputs(kUsage, stdout);
      return 0;
    } else if (arg == "--version") {
      std::printf("tarvenix-compile %s (description format %d)\n", tarvenix::kCompilerVersion,
                  tarvenix::kDescriptionFormat);
      return 0;
    } else if (arg == "-o" || arg == "--output") {
      if (!value(&v)) return UsageError(std::string(arg) + " needs a file name");
      options.output = v;
    } else if (arg.starts_with("-D")) {
      std::string_view def = arg.substr(2);
      if (def.empty() && !value(&def)) return UsageError("-D needs NAME=VALUE");
      size_t eq = def.find('=');
      if (eq == std::string_view::npos || eq == 0) {
        return UsageError("-D needs NAME=VALUE, not '" + std::string(def) + "'");
      }
      defines[std::string(def.substr(0, eq))] = std::string(def.substr(eq + 1));
    } else if (arg == "--fixed-time") {
      int64_t t = 0;
      if (!value(&v) || !ParseNumber<int64_t>(v, 0, INT64_MAX / 2, &t)) {
        return UsageError("--fixed-time needs a number of seconds");
      }
      options.fixed_time = t;
    } else if (arg == "--threads") {
      unsigned n = 0;
      if (!value(&v) || !ParseNumber<unsigned>(v, 1, 256, &n)) {
        return UsageError("--threads needs a number from 1 to 256");
      }
      options.threads = n;
    } else if (arg == "--level") {
      int n = 0;
      if (!value(&v) || !ParseNumber<int>(v, 1, 9, &n)) {
        return UsageError("--level needs a number from 1 to 9");
      }
      options.level = n;
    } else if (arg == "--quiet") {
      quiet = true;
    } else if (arg.starts_with("-") && arg.size() > 1) {
      return UsageError("unknown option " + std::string(arg));
    } else if (description_path) {
      return UsageError("more than one description given");
    } else {
      description_path = std::string(arg);
    }
  }
  if (const char* epoch = std::getenv("SOURCE_DATE_EPOCH"); epoch != nullptr && *epoch != 0) {
    int64_t t = 0;
    if (!ParseNumber<int64_t>(epoch, 0, INT64_MAX / 2000, &t)) {
      return UsageError("SOURCE_DATE_EPOCH must be a number of seconds, not '" +
                        std::string(epoch) + "'");
    }
    options.source_date_epoch = t;
  }
  if (!description_path) return UsageError("no description given");
  if (options.output.empty()) return UsageError("no output given (-o FILE)");

  std::string err;
  tarvenix::InstallerDescription partial;
  auto description = tarvenix::ParseDescriptionFile(*description_path, defines, &err, &partial);
  if (!description) {
    return ReportErrors(partial.path.empty() ? err : WithMissingEngineForms(err, partial));
  }
  tarvenix::ProgressDisplay progress(STDERR_FILENO, !quiet && ::isatty(STDERR_FILENO));
  options.progress = &progress;
  if (!tarvenix::CompileInstaller(*description, options, &err)) {
    if (progress.enabled()) std::fputc('\n', stderr);
    return ReportErrors(err);
  }
  return 0;
}
