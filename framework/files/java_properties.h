#ifndef FRAMEWORK_JAVA_PROPERTIES_H_
#define FRAMEWORK_JAVA_PROPERTIES_H_

#include <map>
#include <string>
#include <string_view>

namespace tarvenix {

// Reads properties text as a Java runtime's Properties.load does:
//  - lines end at "\n", "\r" or "\r\n"; a line ending in an odd number of
//    backslashes continues on the next, whose leading blanks are skipped;
//  - blank lines, and lines whose first non-blank character is "#" or "!",
//    are comments;
//  - the key runs to the first unescaped "=", ":" or blank; blanks, then at
//    most one "=" or ":", then blanks again separate it from the value;
//  - "\t", "\n", "\r", "\f" and "\uXXXX" escapes are decoded (to UTF-8), any
//    other escaped character stands for itself;
//  - a later key replaces an earlier one.
// Bytes outside escapes are kept as they are (UTF-8 text stays UTF-8).
// A malformed "\u" escape fails with *err.
bool ParseJavaProperties(std::string_view text, std::map<std::string, std::string>* out,
                         std::string* err);

// Reads and parses the file at `path` (refused past kMaxInputFileBytes);
// errors name the file.
bool ReadJavaPropertiesFile(const std::string& path, std::map<std::string, std::string>* out,
                            std::string* err);

}  // namespace tarvenix

#endif  // FRAMEWORK_JAVA_PROPERTIES_H_
