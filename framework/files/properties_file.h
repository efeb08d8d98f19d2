#ifndef FRAMEWORK_FILES_PROPERTIES_FILE_H_
#define FRAMEWORK_FILES_PROPERTIES_FILE_H_

// Java .properties text: the "-options" files that feed a console
// installation, the "-defaults-file", the build's version properties and the
// options template the installer writes.
//
// Reading follows java.util.Properties.load: logical lines made of natural
// lines (ended by LF, CR or CR LF) joined where a line ends in an odd number
// of backslashes, the leading blanks (space, TAB, FF) of every natural line
// dropped; blank lines and lines whose first non-blank is '#' or '!' skipped;
// the key running to the first unescaped '=', ':' or blank, then blanks, at
// most one '=' or ':' and blanks again before the value; escapes \t \n \r \f,
// \uXXXX (exactly four hex digits) and a backslash before any other character
// standing for that character. A \uXXXX surrogate pair is one character; a
// surrogate without its other half, which a Java string may hold, is read as
// the "?" that string becomes when written out as UTF-8.
//
// Characters: a file that is valid UTF-8 is read as UTF-8, any other as
// ISO-8859-1 (the JDK's resource bundles decide the same way). A JDK 9 or
// later Properties.load(InputStream) reads ISO-8859-1 only, which agrees on
// everything the writer below produces.
//
// Writing follows Properties.store(OutputStream): "key=value" lines ended by
// LF, with \\ \t \n \r \f escaped, '=', ':', '#', '!' escaped by a backslash,
// blanks escaped in keys and at the start of values, and every character
// outside printable ASCII written as \uXXXX (UTF-16 units, upper-case hex):
// the file is ASCII, read the same by every Java release, whatever the
// reader's character set. No date comment is written.

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace tarvenix {

class PropertiesFile {
 public:
  using Entry = std::pair<std::string, std::string>;  // UTF-8 key and value

  // Parses `text`; `name` (the file) and a line number lead the error, a
  // malformed \uXXXX escape. A key given twice keeps its last value, at its
  // first place.
  static bool Parse(std::string_view text, std::string_view name, PropertiesFile* out,
                    std::string* err);
  // Reads `path` (refused past kMaxInputFileBytes) and parses it.
  static bool Load(const std::string& path, PropertiesFile* out, std::string* err);

  // The store() text; `comment`, when not empty, comes first as "#" lines.
  // Keys and values that are not UTF-8 have each bad byte written as the
  // ISO-8859-1 character it would be.
  std::string Serialize(std::string_view comment = {}) const;
  // Writes Serialize(comment) to `path` through a temporary file beside it,
  // renamed over it; an existing file keeps its permission bits.
  bool Save(const std::string& path, std::string* err, std::string_view comment = {}) const;

  std::optional<std::string> Get(std::string_view key) const;
  // Replaces the value of `key` where it stands, or adds it at the end.
  void Set(std::string_view key, std::string_view value);
  bool Remove(std::string_view key);

  // In the order of the file, then of Set.
  const std::vector<Entry>& entries() const { return entries_; }
  std::map<std::string, std::string> ToMap() const;

 private:
  std::vector<Entry> entries_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_FILES_PROPERTIES_FILE_H_
