/*
 * Parses the command line in two stages: a loop consumes option and value pairs up to "--" or the
 * end, then the collected flags and properties are checked for completeness. A malformed argument
 * is therefore reported before a missing option. The first error ends parsing and may leave the
 * result half filled.
 */
#include "framework/base/hand_over.h"

#include <algorithm>
#include <iterator>
#include <string_view>

namespace tarvenix {
namespace {

bool IsOneOf(std::string_view name, const char* const* begin, const char* const* end) {
  return std::any_of(begin, end, [&](const char* known) { return name == known; });
}

bool IsKnownProperty(std::string_view name) {
  return IsOneOf(name, std::begin(kRequiredProperties), std::end(kRequiredProperties)) ||
         IsOneOf(name, std::begin(kOptionalProperties), std::end(kOptionalProperties));
}

// "user.home=/h/a=b==c" splits at the first '=' into "user.home" and "/h/a=b==c". "MULTIINSTANCE="
// is accepted with an empty value, while "=x" is refused because its name is empty.
bool AddProperty(const std::string& arg, HandOver* out, std::string* err) {
  size_t eq = arg.find('=');
  if (eq == std::string::npos || eq == 0) {
    *err = "--property needs NAME=VALUE, not '" + arg + "'";
    return false;
  }
  std::string name = arg.substr(0, eq);
  if (!IsKnownProperty(name)) {
    *err = "unknown property '" + name + "'";
    return false;
  }
  // emplace never overwrites, so a false second member means the name was already there.
  if (!out->properties.emplace(name, arg.substr(eq + 1)).second) {
    *err = "property '" + name + "' given twice";
    return false;
  }
  return true;
}

}  // namespace

const char* ModeName(HandOver::Mode mode) {
  return mode == HandOver::Mode::kUninstall ? "uninstall" : "install";
}

bool ParseHandOver(int argc, char** argv, HandOver* out, std::string* err) {
  *out = HandOver();
  bool have_mode = false, have_archive = false, have_java_home = false;
  int i = argc > 0 ? 1 : 0;  // argv[0] is the program
  for (; i < argc; ++i) {
    std::string_view option = argv[i];
    if (option == "--") {
      // Steps past "--" so that i marks the first user argument. Without a "--" the loop ends with
      // i at argc, and the user arguments come out empty.
      ++i;
      break;
    }
    if (option != "--mode" && option != "--archive" && option != "--java-home" &&
        option != "--property") {
      *err = option.starts_with("-")
                 ? "unknown option '" + std::string(option) + "'"
                 : "unexpected argument '" + std::string(option) + "' (user arguments follow --)";
      return false;
    }
    if (i + 1 >= argc) {
      *err = "option " + std::string(option) + " needs a value";
      return false;
    }
    // The value is taken whatever it looks like: "--mode --archive" reads "--archive" as the mode
    // and fails the check below.
    std::string value = argv[++i];
    if (option == "--property") {
      if (!AddProperty(value, out, err)) return false;
      continue;
    }
    // Properties have already been handled, so the last branch can only mean --java-home.
    bool* seen = option == "--mode"      ? &have_mode
                 : option == "--archive" ? &have_archive
                                         : &have_java_home;
    if (*seen) {
      *err = "option " + std::string(option) + " given twice";
      return false;
    }
    *seen = true;
    if (option == "--mode") {
      if (value == "install") {
        out->mode = HandOver::Mode::kInstall;
      } else if (value == "uninstall") {
        out->mode = HandOver::Mode::kUninstall;
      } else {
        *err = "--mode must be install or uninstall, not '" + value + "'";
        return false;
      }
    } else if (value.empty()) {
      *err = "option " + std::string(option) + " needs a non-empty path";
      return false;
    } else {
      (option == "--archive" ? out->archive : out->java_home) = value;
    }
  }
  out->user_args.assign(argv + i, argv + argc);

  // The list order decides which missing option is named first: an empty command line reports
  // --mode.
  for (auto [seen, option] : {std::pair{have_mode, "--mode"}, std::pair{have_archive, "--archive"},
                              std::pair{have_java_home, "--java-home"}}) {
    if (!seen) {
      *err = std::string("missing option ") + option;
      return false;
    }
  }
  for (const char* name : kRequiredProperties) {
    if (out->properties.count(name) == 0) {
      *err = std::string("missing --property ") + name + "=...";
      return false;
    }
  }
  return true;
}

}  // namespace tarvenix
