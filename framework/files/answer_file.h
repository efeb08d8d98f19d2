#ifndef FRAMEWORK_FILES_ANSWER_FILE_H_
#define FRAMEWORK_FILES_ANSWER_FILE_H_

// The installation record that an unattended installation replays (by default
// "auto-install.xml"): one element per page passed, in the order passed,
// named after the page's full panel class name, with the panel id in `id`,
// holding whatever the page records.
//
//   <?xml version="1.0" encoding="UTF-8" standalone="no"?>
//   <AutomatedInstallation langpack="eng">
//       <com.bv.lumivane.install.QXLicensePanel id="licence.panel" />
//       <com.bv.lumivane.install.QXTargetPanel id="target.panel">
//           <installpath>/opt/Tarvenix</installpath>
//       </com.bv.lumivane.install.QXTargetPanel>
//   </AutomatedInstallation>
//
// `langpack` names the language the record was made in; this installer has
// English only and writes "eng". Readers ignore it.

#include <memory>
#include <string>
#include <string_view>

#include <pugixml.hpp>

namespace tarvenix {

// The root element of an answer file.
inline constexpr const char* kAnswerFileRoot = "AutomatedInstallation";
inline constexpr const char* kDefaultAnswerFileName = "auto-install.xml";

// Reads the answer file at `path` into *doc. Fails, naming the file, when it
// cannot be read, goes on past kMaxInputFileBytes, is not well-formed XML ("PATH: line L, column C:
// what"), or its root element is not "AutomatedInstallation".
bool ReadAnswerFile(const std::string& path, pugi::xml_document* doc, std::string* err);

// The element of one page: the child of the root named after the page's full
// panel class whose attribute "id" is the panel id; failing that, the first
// such child without an "id" attribute. An empty node when there is none.
pugi::xml_node FindPanelAnswer(const pugi::xml_document& doc, const std::string& panel_class,
                               const std::string& panel_id);

// Collects the page elements of one installation and writes the file.
class AnswerFileWriter {
 public:
  AnswerFileWriter();

  // The element of page `panel_class` / `panel_id`, added after the pages
  // added before; the same page again gives its existing element. The node
  // lives as long as this writer; the page fills it with its record
  // (CreateInstallationRecord).
  pugi::xml_node AddPanel(std::string_view panel_class, std::string_view panel_id);

  const pugi::xml_document& document() const { return *doc_; }
  std::string ToString() const;
  // Writes ToString() to `path` through a temporary file beside it, renamed
  // over it; an existing file keeps its permission bits. False with *err
  // naming the file; the caller reports it.
  bool Save(const std::string& path, std::string* err) const;

 private:
  std::unique_ptr<pugi::xml_document> doc_;
  pugi::xml_node root_;
};

}  // namespace tarvenix

#endif  // FRAMEWORK_FILES_ANSWER_FILE_H_
