#ifndef FRAMEWORK_ANSWER_FILE_H_
#define FRAMEWORK_ANSWER_FILE_H_

#include <string>

#include <pugixml.hpp>

namespace tarvenix {

// The root element of an answer file.
inline constexpr const char* kAnswerFileRoot = "AutomatedInstallation";

// Reads the answer file at `path` into *doc. Fails, naming the file, when it
// cannot be read, is not well-formed XML, or its root element is not
// "AutomatedInstallation".
bool ReadAnswerFile(const std::string& path, pugi::xml_document* doc, std::string* err);

// The element of one page: the child of the root named after the page's full
// panel class whose attribute "id" is the panel id; failing that, the first
// such child without an "id" attribute. An empty node when there is none.
pugi::xml_node FindPanelAnswer(const pugi::xml_document& doc, const std::string& panel_class,
                               const std::string& panel_id);

}  // namespace tarvenix

#endif  // FRAMEWORK_ANSWER_FILE_H_
