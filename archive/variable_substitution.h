#ifndef ARCHIVE_VARIABLE_SUBSTITUTION_H_
#define ARCHIVE_VARIABLE_SUBSTITUTION_H_

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tarvenix {

// Gives the value of an installer variable, or nothing for an unknown name.
using VariableLookup = std::function<std::optional<std::string>(std::string_view name)>;

// A lookup over a map; the map must outlive the returned function.
VariableLookup MapVariableLookup(const std::map<std::string, std::string, std::less<>>& values);

// Replaces variable references in `text`:
//
//   ${NAME}  NAME is every character up to the next '}'; it must be non-empty
//            and hold no '$', '{' or '}'. Known: the whole reference is
//            replaced. Unknown: it stays as written.
//   $NAME    NAME is taken from the run of name characters (ASCII letters,
//            digits, '_', '.', '-') after the '$': the longest prefix of that
//            run, up to kMaxBareVariableName characters, that is a known
//            variable is replaced and the rest of the run stays as text. So
//            "$APP_VER." gives the version and a point, while
//            "$parsedVersion.majorVersion" names the dotted variable when it
//            exists. Without a known prefix the text stays as written.
//
// A '$' that starts neither form, a '$' at the end and an unclosed "${" are
// literal. Replacement is a single pass: a value is inserted as it is and never
// scanned again, so a value holding "$X" stays "$X".
inline constexpr size_t kMaxBareVariableName = 256;

std::string SubstituteVariables(std::string_view text, const VariableLookup& lookup);

// As above, with every inserted value escaped for XML character data and
// attribute values (& < > " '), so that a document whose variables are replaced
// before it is parsed keeps its structure whatever the values hold.
std::string SubstituteVariablesForXml(std::string_view text, const VariableLookup& lookup);

}  // namespace tarvenix

#endif  // ARCHIVE_VARIABLE_SUBSTITUTION_H_
