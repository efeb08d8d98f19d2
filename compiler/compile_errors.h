#ifndef COMPILER_COMPILE_ERRORS_H_
#define COMPILER_COMPILE_ERRORS_H_

#include <algorithm>
#include <string>
#include <vector>

namespace tarvenix {

// The errors of one compilation found after the description was parsed. Each
// names the description's file and line; a packager fixes them all in one go
// instead of one per run, so independent checks go on after a failure and
// the errors come out in the order of the description's lines.
class CompileErrors {
 public:
  explicit CompileErrors(std::string description_path) : path_(std::move(description_path)) {}

  // Always false, so that a check can `return errors.Add(...)`.
  bool Add(int line, const std::string& what) {
    errors_.push_back({line, path_ + ":" + std::to_string(line) + ": " + what});
    return false;
  }
  // An error that already names its place; `line` only orders it.
  void AddFormatted(int line, std::string text) { errors_.push_back({line, std::move(text)}); }

  bool empty() const { return errors_.empty(); }
  size_t size() const { return errors_.size(); }

  // Every error, one a line, in line order (errors of one line in the order
  // found); empty when there are none.
  std::string Text() const {
    std::vector<Error> sorted = errors_;
    std::stable_sort(sorted.begin(), sorted.end(),
                     [](const Error& a, const Error& b) { return a.line < b.line; });
    std::string text;
    for (const Error& e : sorted) text += (text.empty() ? "" : "\n") + e.text;
    return text;
  }

 private:
  struct Error {
    int line;
    std::string text;
  };
  std::string path_;
  std::vector<Error> errors_;
};

}  // namespace tarvenix

#endif  // COMPILER_COMPILE_ERRORS_H_
