#ifndef ARCHIVE_OBJECT_STREAM_READER_H_
#define ARCHIVE_OBJECT_STREAM_READER_H_

// Reads the subset of the Java object stream described in
// archive/object_stream_format.h into the value graph of
// archive/java_object.h.
//
// Anything outside the subset, and any malformed or inconsistent input, is an
// error whose message starts with "offset <n>: " (the byte offset where the
// problem was found). Besides what a JDK rejects, the reader also rejects a
// reference to an object whose fields are still being read (a cycle), a
// back-reference to a handle of the wrong kind, a class annotation that is
// not empty, nesting deeper than kObjectStreamMaxDepth and a class hierarchy
// longer than it. Memory use is bounded by a small multiple of the input's
// size.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "archive/java_object.h"

namespace tarvenix {

class ObjectStreamReader {
 public:
  // `data` must outlive the reader.
  explicit ObjectStreamReader(std::string_view data);

  // Checks the magic and the version. Must come first.
  bool ReadHeader(std::string* err);
  // Reads the next content: a string, enum constant or object, or null (an
  // empty *out). Back-references may name anything read before in the stream.
  bool ReadContent(JavaRef* out, std::string* err);
  bool AtEnd() const { return pos_ == data_.size(); }
  size_t offset() const { return pos_; }

 private:
  struct Handle {
    enum class Kind { kClassDesc, kString, kEnum, kObject };
    Kind kind;
    JavaClassDescPtr desc;  // kClassDesc
    JavaRef node;           // kString, kEnum, kObject
    bool complete;          // false while its fields or superclass are read
  };

  bool Fail(size_t at, const std::string& message, std::string* err);
  bool Need(size_t n, std::string* err);
  uint8_t U8();
  uint16_t U16();
  uint32_t U32();
  uint64_t U64();
  bool ReadUtf(std::string* out, std::string* err);
  bool ChargeCells(size_t n, std::string* err);

  // Fails past kObjectStreamMaxDepth; otherwise reads one tag byte, its
  // offset into *at.
  bool ReadNestedTag(int depth, size_t* at, uint8_t* tag, std::string* err);
  bool ReadContentAt(int depth, JavaRef* out, std::string* err);
  bool ReadNewString(JavaRef* out, std::string* err);
  bool ReadClassDesc(int depth, bool allow_null, JavaClassDescPtr* out, std::string* err);
  bool ReadNewClassDesc(int depth, JavaClassDescPtr* out, std::string* err);
  bool ReadTypeName(std::string* out, std::string* err);
  bool ReadNewObject(int depth, JavaRef* out, std::string* err);
  bool ReadNewEnum(int depth, JavaRef* out, std::string* err);
  bool ReadClassData(int depth, const JavaClassDesc& desc, JavaClassData* data, std::string* err);
  bool ReadFieldValue(int depth, const JavaField& field, JavaValue* out, std::string* err);
  bool ReadAnnotation(int depth, std::vector<JavaAnnotationItem>* items, std::string* err);
  // Reads a handle's four bytes and resolves it; `at` is where the
  // reference began, for messages.
  bool ReadHandle(size_t at, const Handle** out, std::string* err);

  std::string_view data_;
  size_t pos_ = 0;
  bool header_read_ = false;
  size_t cell_budget_;
  std::vector<Handle> handles_;
};

// A whole stream holding exactly one content and nothing after it.
bool DecodeObjectStream(std::string_view data, JavaRef* content, std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_OBJECT_STREAM_READER_H_
