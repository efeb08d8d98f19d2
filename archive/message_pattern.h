#ifndef ARCHIVE_MESSAGE_PATTERN_H_
#define ARCHIVE_MESSAGE_PATTERN_H_

#include <string>
#include <string_view>
#include <vector>

namespace tarvenix {

// Message patterns: texts of the message tables that take numbered arguments.
// The quoting is that of Java's MessageFormat; the placeholders are a subset.
//
//   {n}      replaced by args[n]. n is one or more ASCII digits with a value
//            below kMaxPatternArgumentIndex; leading zeros are allowed. With no
//            such argument the placeholder is written back as "{n}" (n in
//            decimal, without leading zeros).
//   ''       one single quote, inside or outside a quoted section.
//   '...'    a quoted section: its text is literal, braces included. A quote
//            left open runs to the end of the pattern.
//   }        outside a placeholder, a closing brace is literal.
//
// Only plain {n} is supported: a placeholder with a format type ({0,number},
// {1,date,short}, ...) is an error, as are a "{" without a "}", an empty or
// non-numeric index (blanks, signs and non-ASCII digits included) and an index
// at or above the limit.
inline constexpr int kMaxPatternArgumentIndex = 10000;

// Writes the formatted pattern to *out. On failure *out is unspecified and
// *err (if not null) says what is wrong and where.
bool FormatMessagePattern(std::string_view pattern, const std::vector<std::string>& args,
                          std::string* out, std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_MESSAGE_PATTERN_H_
