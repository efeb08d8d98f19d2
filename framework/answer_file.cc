/*
 * Loads an answer file in three checked steps (read, parse, root element) and then finds the
 * element that belongs to a given page.
 */
#include "framework/answer_file.h"

#include "common/file_util.h"

namespace tarvenix {

bool ReadAnswerFile(const std::string& path, pugi::xml_document* doc, std::string* err) {
  std::string bytes;
  if (!ReadFileToString(path, &bytes, err)) {
    *err = "cannot read the answer file " + *err;
    return false;
  }
  // load_buffer parses its own copy of the data, so the document stays valid after bytes is
  // destroyed.
  pugi::xml_parse_result parsed = doc->load_buffer(bytes.data(), bytes.size());
  if (!parsed) {
    *err = "cannot read the answer file " + path + ": " + parsed.description() + " at offset " +
           std::to_string(parsed.offset);
    return false;
  }
  pugi::xml_node root = doc->document_element();
  if (std::string(root.name()) != kAnswerFileRoot) {
    *err = "cannot read the answer file " + path + ": its root element is <" +
           std::string(root.name()) + ">, not <" + kAnswerFileRoot + ">";
    return false;
  }
  return true;
}

pugi::xml_node FindPanelAnswer(const pugi::xml_document& doc, const std::string& panel_class,
                               const std::string& panel_id) {
  pugi::xml_node root = doc.document_element();
  pugi::xml_node without_id;
  for (pugi::xml_node child : root.children(panel_class.c_str())) {
    pugi::xml_attribute id = child.attribute("id");
    // An exact id wins even when a child without an id came earlier.
    if (id && panel_id == id.value()) return child;
    // Only the first child without an id is kept as the fallback; one with a different id is
    // passed over.
    if (!id && !without_id) without_id = child;
  }
  return without_id;
}

}  // namespace tarvenix
