#ifndef ARCHIVE_MESSAGE_TABLE_H_
#define ARCHIVE_MESSAGE_TABLE_H_

#include <cstddef>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tarvenix {

// The installer's texts by id (a langpack).
//
// Document: an XML document whose root element has the local name "langpack"
// under any namespace prefix. Each direct child with the local name "str" and
// an attribute "id" is one entry; its text is the element's content with
// leading and trailing characters up to U+0020 removed when that is non-empty,
// otherwise the attribute "txt" (absent: the empty text). Comments carry no
// meaning: an entry inside one does not exist. A later entry of the same id
// replaces an earlier one; a "str" without "id" and every other element are
// ignored. The encoding is taken from the byte order mark or the XML
// declaration, UTF-8 by default; texts are held as UTF-8.
class MessageTable {
 public:
  // Puts every entry of `top` over this table: same ids are replaced, new ids
  // are added, the others stay.
  void Overlay(const MessageTable& top);

  void Set(std::string id, std::string text);

  // The text of `id`, or null when the table has no such entry. The pointer is
  // valid until the table is next changed.
  const std::string* Find(std::string_view id) const;
  bool Contains(std::string_view id) const { return Find(id) != nullptr; }

  // The text of `id`; an unknown id gives the id itself.
  std::string Get(std::string_view id) const;

  // With no arguments, as Get(id). Otherwise the text is a message pattern
  // (archive/message_pattern.h) formatted with `args`; a text that is not a
  // valid pattern is returned unformatted. An unknown id gives the id itself,
  // unformatted.
  std::string Get(std::string_view id, const std::vector<std::string>& args) const;

  size_t size() const { return entries_.size(); }
  const std::map<std::string, std::string, std::less<>>& entries() const { return entries_; }

 private:
  std::map<std::string, std::string, std::less<>> entries_;
};

// Parses a langpack document into *out (replacing its content). `name` names
// the resource in error messages. Errors: "<name>: Failed to read langpack
// stream: ..." when the bytes are not well-formed XML, "<name>: Invalid IzPack
// XML langpack file" when the root element has another local name. On failure
// *out is left unchanged.
bool ParseMessageTable(std::string_view bytes, std::string_view name, MessageTable* out,
                       std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_MESSAGE_TABLE_H_
