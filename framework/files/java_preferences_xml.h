#ifndef FRAMEWORK_FILES_JAVA_PREFERENCES_XML_H_
#define FRAMEWORK_FILES_JAVA_PREFERENCES_XML_H_

// The two encodings of a Java runtime's file-system preferences store that do
// not touch the disk: the prefs.xml text of one node and the directory name of
// one node name.
//
// prefs.xml, as a JDK 17 writes it (UTF-8, LF line ends, entries in key order):
//
//   <?xml version="1.0" encoding="UTF-8" standalone="no"?>
//   <!DOCTYPE map SYSTEM "http://java.sun.com/dtd/preferences.dtd">
//   <map MAP_XML_VERSION="1.0">
//     <entry key="K" value="V"/>
//   </map>
//
// and an empty node as `<map MAP_XML_VERSION="1.0"/>`. The runtime validates
// the file against that DTD; a file it cannot read is renamed to
// IncorrectFormatPrefs.xml and the node starts empty, so a writer must never
// produce one. In attribute values & < > " are entity references, TAB LF CR
// are the character references &#9; &#10; &#13; (a literal one would read back
// as a blank), characters above U+FFFF are &#N;. Every other code point is
// UTF-8. The runtime itself writes other control characters as &#N; and then
// fails to read its own file; they are refused here (see CheckPreferenceText).
//
// Directory names: a node name made only of printable ASCII other than '/',
// '.' and '_' is its own directory name. Any other name is "_" followed by the
// runtime's alternative base64 (alphabet below, '=' padding) of the name's
// UTF-16 code units, high byte first.

#include <cstddef>
#include <map>
#include <string>
#include <string_view>

namespace tarvenix {

// The keys and values of one node.
using PreferenceEntries = std::map<std::string, std::string>;

// The runtime's limits (java.util.prefs.Preferences), counted in UTF-16 code
// units as a Java string counts them.
inline constexpr size_t kMaxPreferenceKeyLength = 80;
inline constexpr size_t kMaxPreferenceValueLength = 8192;
inline constexpr size_t kMaxPreferenceNodeNameLength = 80;

// True when `text` is UTF-8 of at most `max_utf16` UTF-16 code units holding
// only characters an XML 1.0 file can carry (no U+0000, no control character
// other than TAB LF CR, no U+FFFE / U+FFFF). Otherwise false, with *err
// naming `what` and the fault.
bool CheckPreferenceText(std::string_view text, size_t max_utf16, std::string_view what,
                         std::string* err);

// prefs.xml for `entries`. REQUIRES: every key and value passes
// CheckPreferenceText.
std::string EncodePreferencesXml(const PreferenceEntries& entries);

// Parses a prefs.xml text into *entries (cleared first); a key given twice
// keeps its last value, as in the runtime. False on anything the runtime would
// refuse to read (not XML, another root than map, a MAP_XML_VERSION above
// "1.0", an element other than entry, an entry without key or value, text that
// fails CheckPreferenceText), with *err saying what and where (line).
bool DecodePreferencesXml(std::string_view xml, PreferenceEntries* entries, std::string* err);

// The directory name of node name `name`. REQUIRES: `name` is UTF-8.
std::string PreferencesDirectoryName(std::string_view name);

}  // namespace tarvenix

#endif  // FRAMEWORK_FILES_JAVA_PREFERENCES_XML_H_
