/*
 * Loads XML into a pugixml document and checks its root element, building error messages that
 * start with the resource name. Callers load first, then ask for the root; the returned node
 * refers into the document, which must outlive it.
 */
#include "archive/xml_resource.h"

namespace tarvenix {

bool LoadXmlResource(std::string_view bytes, std::string_view name, pugi::xml_encoding encoding,
                     std::string_view problem, pugi::xml_document* doc, std::string* err) {
  // load_buffer parses a private copy, so the caller's bytes need not outlive this call.
  const pugi::xml_parse_result parsed =
      doc->load_buffer(bytes.data(), bytes.size(), pugi::parse_default, encoding);
  if (!parsed) {
    if (err) {
      *err = std::string(name) + ": " + std::string(problem) + ": " + parsed.description() +
             " at offset " + std::to_string(parsed.offset);
    }
    return false;
  }
  return true;
}

pugi::xml_node ExpectXmlRoot(const pugi::xml_document& doc, std::string_view name,
                             std::string_view root, std::string* err) {
  const pugi::xml_node element = doc.document_element();
  if (std::string_view(element.name()) != root) {
    if (err) {
      *err = std::string(name) + ": root element is <" + element.name() + ">, expected <" +
             std::string(root) + ">";
    }
    return pugi::xml_node();
  }
  return element;
}

}  // namespace tarvenix
