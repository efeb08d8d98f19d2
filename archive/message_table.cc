/*
 * Loads a langpack document into a map from ids to texts and answers lookups on it. Parsing fills
 * a local table and moves it to the caller as its last step, so an early return cannot leave a
 * half-read table behind. Formatted lookups go through the message pattern formatter and fall back
 * to the stored text.
 */
#include "archive/message_table.h"

#include <pugixml.hpp>

#include "archive/message_pattern.h"
#include "archive/xml_resource.h"

namespace tarvenix {

namespace {

// Cuts at the last colon: "izpack:str" gives "str", and a name without a colon comes back whole.
std::string_view LocalName(std::string_view qualified) {
  const size_t colon = qualified.rfind(':');
  return colon == std::string_view::npos ? qualified : qualified.substr(colon + 1);
}

// Control characters count as blanks too: tables written on Windows carry
// carriage returns and tabs around element content.
std::string_view Trim(std::string_view s) {
  size_t begin = 0;
  size_t end = s.size();
  while (begin < end && static_cast<unsigned char>(s[begin]) <= ' ') ++begin;
  while (end > begin && static_cast<unsigned char>(s[end - 1]) <= ' ') --end;
  return s.substr(begin, end - begin);
}

// All character data below `element`, in document order. Walks without
// recursion so that deeply nested input cannot exhaust the stack.
std::string TextContent(pugi::xml_node element) {
  std::string text;
  pugi::xml_node node = element.first_child();
  while (node) {
    if (node.type() == pugi::node_pcdata || node.type() == pugi::node_cdata) {
      text.append(node.value());
    }
    // Goes down first; a node without children sends the walk up to the nearest ancestor that has
    // a next sibling.
    if (node.first_child()) {
      node = node.first_child();
      continue;
    }
    while (node && node != element && !node.next_sibling()) node = node.parent();
    // Reaching the starting element ends the walk, so text of the siblings after it is not
    // collected.
    if (!node || node == element) break;
    node = node.next_sibling();
  }
  return text;
}

}  // namespace

void MessageTable::Overlay(const MessageTable& top) {
  for (const auto& [id, text] : top.entries_) entries_.insert_or_assign(id, text);
}

void MessageTable::Set(std::string id, std::string text) {
  entries_.insert_or_assign(std::move(id), std::move(text));
}

const std::string* MessageTable::Find(std::string_view id) const {
  // The map's transparent comparator, std::less<>, lets a string_view be looked up without
  // building a std::string.
  auto it = entries_.find(id);
  return it == entries_.end() ? nullptr : &it->second;
}

std::string MessageTable::Get(std::string_view id) const {
  const std::string* text = Find(id);
  return text ? *text : std::string(id);
}

std::string MessageTable::Get(std::string_view id, const std::vector<std::string>& args) const {
  const std::string* text = Find(id);
  if (!text) return std::string(id);
  if (args.empty()) return *text;
  std::string formatted;
  // A failed format may leave part of the text in formatted, so the stored text is returned
  // instead.
  if (!FormatMessagePattern(*text, args, &formatted, nullptr)) return *text;
  return formatted;
}

bool ParseMessageTable(std::string_view bytes, std::string_view name, MessageTable* out,
                       std::string* err) {
  pugi::xml_document doc;
  if (!LoadXmlResource(bytes, name, pugi::encoding_auto, "Failed to read langpack stream", &doc,
                       err)) {
    return false;
  }
  const pugi::xml_node root = doc.document_element();
  if (LocalName(root.name()) != "langpack") {
    if (err) *err = std::string(name) + ": Invalid IzPack XML langpack file";
    return false;
  }
  MessageTable table;
  for (pugi::xml_node str : root.children()) {
    if (str.type() != pugi::node_element || LocalName(str.name()) != "str") continue;
    const pugi::xml_attribute id = str.attribute("id");
    if (!id) continue;
    // The trimmed view points into this string, which therefore has to be a named variable that
    // outlives it.
    const std::string content = TextContent(str);
    const std::string_view trimmed = Trim(content);
    // An absent txt yields an empty value, so the entry is stored with an empty text. The
    // attribute is not trimmed, so a txt of one blank stays one blank.
    table.Set(id.value(),
              trimmed.empty() ? std::string(str.attribute("txt").value()) : std::string(trimmed));
  }
  *out = std::move(table);
  return true;
}

}  // namespace tarvenix
