#ifndef ARCHIVE_XML_RESOURCE_H_
#define ARCHIVE_XML_RESOURCE_H_

// Loading the XML resources of an installer (message tables, icon tables,
// shortcut and registry definitions) with messages that name the resource.

#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace tarvenix {

// Parses `bytes` into *doc. On malformed XML sets *err (when err is not null)
// to "<name>: <problem>: <parser's description> at offset <n>" and returns
// false.
bool LoadXmlResource(std::string_view bytes, std::string_view name, pugi::xml_encoding encoding,
                     std::string_view problem, pugi::xml_document* doc, std::string* err);

// The document element of `doc` when it is named `root`; otherwise sets *err
// (when err is not null) to "<name>: root element is <x>, expected <root>" and
// returns a null node.
pugi::xml_node ExpectXmlRoot(const pugi::xml_document& doc, std::string_view name,
                             std::string_view root, std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_XML_RESOURCE_H_
