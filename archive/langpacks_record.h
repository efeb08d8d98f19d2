#ifndef ARCHIVE_LANGPACKS_RECORD_H_
#define ARCHIVE_LANGPACKS_RECORD_H_

// The installer's languages, resource "langpacks.info": a java.util.ArrayList
// of language codes as strings ("eng").

#include <string>
#include <string_view>
#include <vector>

namespace tarvenix {

inline constexpr std::string_view kLangpacksResourceName = "langpacks.info";

bool EncodeLangpacks(const std::vector<std::string>& languages, std::string* out, std::string* err);
bool DecodeLangpacks(std::string_view data, std::vector<std::string>* out, std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_LANGPACKS_RECORD_H_
