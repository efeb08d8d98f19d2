#ifndef ARCHIVE_OBJECT_STREAM_WRITER_H_
#define ARCHIVE_OBJECT_STREAM_WRITER_H_

// Writes values of archive/java_object.h as a Java object stream
// (archive/object_stream_format.h), sharing by handle exactly where a JDK's
// ObjectOutputStream would for the same objects:
//   - a class descriptor is written once per stream and referenced after
//     that, matched by class name (a JDK has one descriptor per class); a
//     different descriptor under a name already written is an error;
//   - a field's declared type name is shared with an earlier equal type name
//     (a JDK interns them);
//   - an enum constant is written once and referenced after that, matched by
//     class and name (enum constants are singletons); its name is always a
//     new string;
//   - a string or object node is referenced when the same node was written
//     before (a JDK shares by identity, never by equal value).
//
// Errors: a string longer than 65535 bytes of modified UTF-8, block data
// longer than 255 bytes, a value that doesn't match its field's type, class
// data that doesn't match the descriptor, a cycle, nesting deeper than
// kObjectStreamMaxDepth, and text that isn't UTF-8.

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "archive/java_object.h"

namespace tarvenix {

class ObjectStreamWriter {
 public:
  // Starts the stream with the magic and version.
  ObjectStreamWriter();

  // Appends one content (null for an empty ref). On failure the stream is left
  // incomplete and must be discarded.
  bool WriteContent(const JavaRef& value, std::string* err);

  const std::string& bytes() const { return out_; }
  std::string TakeBytes() { return std::move(out_); }

 private:
  bool WriteAt(int depth, const JavaRef& value, std::string* err);
  bool WriteClassDesc(int depth, const JavaClassDescPtr& desc, std::string* err);
  bool WriteObject(int depth, const JavaNode* node, const JavaObject& object, std::string* err);
  bool WriteEnum(int depth, const JavaEnumConstant& constant, std::string* err);
  bool WriteString(const std::string& text, std::string* err);
  bool WriteTypeName(const std::string& type_name, std::string* err);
  bool WriteFieldValue(int depth, const JavaClassDesc& desc, const JavaField& field,
                       const JavaValue& value, std::string* err);
  uint32_t NextHandle() { return next_handle_++; }
  void U8(uint8_t v);
  void U16(uint16_t v);
  void U32(uint32_t v);
  void U64(uint64_t v);
  void Reference(uint32_t handle);

  std::string out_;
  uint32_t next_handle_;
  struct DescEntry {
    JavaClassDescPtr desc;
    uint32_t handle;
  };
  std::unordered_map<std::string, DescEntry> descs_;
  std::unordered_map<std::string, uint32_t> type_names_;
  std::unordered_map<std::string, uint32_t> enums_;  // "class\0name"
  std::unordered_map<const JavaNode*, uint32_t> nodes_;
  std::unordered_set<const JavaNode*> in_progress_;
};

// A whole stream of one content.
bool EncodeObjectStream(const JavaRef& content, std::string* out, std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_OBJECT_STREAM_WRITER_H_
