#ifndef FRAMEWORK_CONSOLE_LOCATION_ANSWER_H_
#define FRAMEWORK_CONSOLE_LOCATION_ANSWER_H_

#include <string>
#include <string_view>
#include <vector>

namespace tarvenix {

// What the location prompt makes of a typed answer: blanks trimmed at both
// ends, a leading "~" alone or before "/" replaced by `home`, one trailing
// "/" dropped (not from "/" itself), and an empty answer giving
// `default_value`.
std::string NormalizeLocationAnswer(std::string_view answer, const std::string& default_value,
                                    const std::string& home);

// File-name completion for the location prompt. `typed` is the text typed so
// far (a leading "~" means `home`); the candidates are the entries of its
// directory part whose names begin with its last component, sorted, with "/"
// after each directory. Entries starting with "." are offered only when the
// typed component starts with ".". An unreadable directory offers nothing.
std::vector<std::string> FileNameCandidates(const std::string& typed, const std::string& home);

// The longest common prefix of `names` ("" for none).
std::string CommonPrefix(const std::vector<std::string>& names);

}  // namespace tarvenix

#endif  // FRAMEWORK_CONSOLE_LOCATION_ANSWER_H_
