#include "framework/files/answer_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <string_view>

#include "common/atomic_file.h"
#include "common/bounded_read.h"
#include "common/file_util.h"
#include "common/scoped_fd.h"

namespace tarvenix {

bool ReadAnswerFile(const std::string& path, pugi::xml_document* doc, std::string* err) {
  std::string bytes;
  if (!ReadFileUpTo(path, kMaxInputFileBytes, &bytes, err)) {
    *err = "cannot read the answer file " + *err;
    return false;
  }
  // A text of blanks alone is what the page recorded (a directory name may
  // be just that), not the layout between elements.
  pugi::xml_parse_result parsed = doc->load_buffer(
      bytes.data(), bytes.size(), pugi::parse_default | pugi::parse_ws_pcdata_single);
  if (!parsed) {
    size_t line = 1, column = 1;
    for (ptrdiff_t i = 0; i < parsed.offset && i < static_cast<ptrdiff_t>(bytes.size()); ++i) {
      if (bytes[i] == '\n') {
        ++line;
        column = 1;
      } else {
        ++column;
      }
    }
    *err = "cannot read the answer file " + path + ": line " + std::to_string(line) + ", column " +
           std::to_string(column) + ": " + parsed.description();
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
    if (id && panel_id == id.value()) return child;
    if (!id && !without_id) without_id = child;
  }
  return without_id;
}

AnswerFileWriter::AnswerFileWriter() : doc_(std::make_unique<pugi::xml_document>()) {
  pugi::xml_node declaration = doc_->append_child(pugi::node_declaration);
  declaration.append_attribute("version") = "1.0";
  declaration.append_attribute("encoding") = "UTF-8";
  declaration.append_attribute("standalone") = "no";
  root_ = doc_->append_child(kAnswerFileRoot);
  root_.append_attribute("langpack") = "eng";
}

pugi::xml_node AnswerFileWriter::AddPanel(std::string_view panel_class, std::string_view panel_id) {
  std::string name(panel_class), id(panel_id);
  for (pugi::xml_node panel : root_.children(name.c_str())) {
    if (id == panel.attribute("id").value()) return panel;
  }
  pugi::xml_node panel = root_.append_child(name.c_str());
  panel.append_attribute("id") = id.c_str();
  return panel;
}

namespace {

// The XML text with every carriage return written as a character reference:
// pugixml leaves one in a text as it is, and every XML reader turns a literal
// one into a line feed. The writer only makes elements, attributes and texts,
// so a carriage return in the output is always inside a text.
class CarriageReturnEscaper : public pugi::xml_writer {
 public:
  void write(const void* data, size_t size) override {
    for (char c : std::string_view(static_cast<const char*>(data), size)) {
      if (c == '\r') {
        out_ += "&#13;";
      } else {
        out_ += c;
      }
    }
  }
  std::string Take() { return std::move(out_); }

 private:
  std::string out_;
};

}  // namespace

std::string AnswerFileWriter::ToString() const {
  CarriageReturnEscaper out;
  doc_->save(out, "    ", pugi::format_default, pugi::encoding_utf8);
  return out.Take();
}

bool AnswerFileWriter::Save(const std::string& path, std::string* err) const {
  return ReplaceFile(RealFileSystem(), path, ToString(), err);
}

}  // namespace tarvenix
