// Feeds arbitrary bytes to the unattended installation's answer-file reader,
// as a file the user hands to the installer, then looks up every page the
// way the unattended run does. Every page the file holds is then recorded
// again through the answer-file writer, and what it writes must read back as
// the very tree it recorded (elements, attributes, and text where an element
// holds no elements, as pages record). A refusal must name the file.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include <pugixml.hpp>

#include "common/scoped_fd.h"
#include "framework/files/answer_file.h"
#include "memory_file.h"

namespace {

using tarvenix::ScopedFd;

// The file the installer would be given: an anonymous file named by its
// /proc path, so the reader opens it as it opens any other.
struct InputFile {
  ScopedFd fd;
  std::string path;
};

bool MakeFile(std::string_view bytes, InputFile* file) {
  file->fd = tarvenix::fuzz::MemoryFile("answer_file_fuzzer", bytes);
  if (!file->fd.valid()) return false;
  file->path = "/proc/self/fd/" + std::to_string(file->fd.get());
  return true;
}

bool IsContent(const pugi::xml_node& node) {
  return node.type() == pugi::node_element || node.type() == pugi::node_pcdata ||
         node.type() == pugi::node_cdata;
}

// Element names, attributes in order and text: what a page can read back.
bool SameTree(const pugi::xml_node& a, const pugi::xml_node& b) {
  if (a.type() != b.type() || std::strcmp(a.name(), b.name()) != 0 ||
      std::strcmp(a.value(), b.value()) != 0) {
    return false;
  }
  pugi::xml_attribute x = a.first_attribute(), y = b.first_attribute();
  for (; x && y; x = x.next_attribute(), y = y.next_attribute()) {
    if (std::strcmp(x.name(), y.name()) != 0 || std::strcmp(x.value(), y.value()) != 0) {
      return false;
    }
  }
  if (x || y) return false;
  pugi::xml_node c = a.first_child(), d = b.first_child();
  for (;;) {
    while (c && !IsContent(c)) c = c.next_sibling();
    while (d && !IsContent(d)) d = d.next_sibling();
    if (!c || !d) return !c && !d;
    if (!SameTree(c, d)) return false;
    c = c.next_sibling();
    d = d.next_sibling();
  }
}

// Records `from` into `to` as a page records its answers: attributes, and
// either nested elements or one text.
void CopyRecord(const pugi::xml_node& from, pugi::xml_node to) {
  for (pugi::xml_attribute attribute : from.attributes()) {
    if (std::strcmp(attribute.name(), "id") != 0 || from.parent() != from.root().first_child()) {
      to.append_copy(attribute);
    }
  }
  if (from.find_child([](const pugi::xml_node& n) { return n.type() == pugi::node_element; })) {
    for (pugi::xml_node child : from.children()) {
      if (child.type() == pugi::node_element) CopyRecord(child, to.append_child(child.name()));
    }
    return;
  }
  std::string text;
  for (pugi::xml_node child : from.children()) text += child.value();
  if (!text.empty()) to.text().set(text.c_str());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  InputFile input;
  if (!MakeFile(std::string_view(reinterpret_cast<const char*>(data), size), &input)) return 0;
  pugi::xml_document answers;
  std::string err;
  if (!tarvenix::ReadAnswerFile(input.path, &answers, &err)) {
    if (err.find(input.path) == std::string::npos) std::abort();
    return 0;
  }
  const pugi::xml_node root = answers.document_element();
  if (std::strcmp(root.name(), tarvenix::kAnswerFileRoot) != 0) std::abort();

  tarvenix::AnswerFileWriter writer;
  for (pugi::xml_node page : root.children()) {
    if (page.type() != pugi::node_element) continue;
    const pugi::xml_attribute id = page.attribute("id");
    const pugi::xml_node found = tarvenix::FindPanelAnswer(answers, page.name(), id.value());
    if (!found || std::strcmp(found.name(), page.name()) != 0) std::abort();
    const pugi::xml_attribute found_id = found.attribute("id");
    if (found_id ? std::strcmp(found_id.value(), id.value()) != 0 : bool(id)) std::abort();

    // A page seen again gets its first element back: it records once.
    const pugi::xml_node record = writer.AddPanel(page.name(), id.value());
    if (!record.first_child() && !record.first_attribute().next_attribute()) {
      CopyRecord(page, record);
    }
  }

  InputFile written;
  if (!MakeFile(writer.ToString(), &written)) return 0;
  pugi::xml_document again;
  if (!tarvenix::ReadAnswerFile(written.path, &again, &err)) std::abort();
  if (!SameTree(writer.document().document_element(), again.document_element())) std::abort();
  return 0;
}
