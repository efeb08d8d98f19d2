/*
 * Parses a Java object stream held in memory into a graph of nodes, in one forward pass.
 * ReadHeader has to succeed before ReadContent, which dispatches on a tag byte; the readers for
 * objects, enum constants and class descriptors then recurse, passing a depth along. They share a
 * cursor, a table of handles that back-references index, and a budget for per-class entries. Table
 * entries are appended in stream order, so the point where a method appends its entry decides what
 * later references mean. A failure stores a message with a byte offset and returns false up the
 * whole call chain, leaving the cursor in mid-content.
 */
#include "archive/object_stream_reader.h"

#include <cstdio>
#include <cstring>
#include <memory>
#include <set>
#include <utility>

#include "archive/java_modified_utf8.h"
#include "archive/object_stream_format.h"

namespace tarvenix {

namespace {

std::string Hex(uint32_t value, int width) {
  char buf[16];
  std::snprintf(buf, sizeof(buf), "0x%0*x", width, value);
  return buf;
}

// Indexed by the numeric value of Handle::Kind, so the names have to stay in the order of that
// enum: 1 is kString, "a string".
const char* KindName(int kind) {
  static const char* const kNames[] = {"a class descriptor", "a string", "an enum constant",
                                       "an object"};
  return kNames[kind];
}

// Names of the tags outside the subset, for messages.
const char* UnsupportedTagName(uint8_t tag) {
  // A null result tells ReadContentAt that the tag is not a known one either, and it then reports
  // "unknown tag" instead of "not supported".
  switch (tag) {
    case kTcArray:
      return "array";
    case kTcClass:
      return "class object";
    case kTcReset:
      return "reset";
    case kTcBlockDataLong:
      return "long block data";
    case kTcException:
      return "exception";
    case kTcLongString:
      return "long string";
    case kTcProxyClassDesc:
      return "proxy class descriptor";
    default:
      return nullptr;
  }
}

// strchr also finds the terminating zero of its string, so a zero byte would count as a type code
// without the second test.
bool IsFieldTypeCode(uint8_t c) { return std::strchr("ZBCSIJFDL[", c) != nullptr && c != 0; }

// Meant for primitive codes alone: 'L' and '[' would also land in the default and give 8, so
// ReadFieldValue handles object fields before it calls this.
size_t PrimitiveSize(char type_code) {
  switch (type_code) {
    case 'Z':
    case 'B':
      return 1;
    case 'C':
    case 'S':
      return 2;
    case 'I':
    case 'F':
      return 4;
    default:
      return 8;  // J, D
  }
}

}  // namespace

ObjectStreamReader::ObjectStreamReader(std::string_view data)
    : data_(data), cell_budget_(2 * data.size() + 4096) {}

// Returns false in every case, so that callers can report and leave in one statement. The offset
// passed in is usually where the bad item began, not where the cursor has moved to.
bool ObjectStreamReader::Fail(size_t at, const std::string& message, std::string* err) {
  *err = "offset " + std::to_string(at) + ": " + message;
  return false;
}

bool ObjectStreamReader::Need(size_t n, std::string* err) {
  // The cursor never passes the end, so the subtraction can't wrap. Comparing n with the remainder
  // also avoids an overflow that pos_ + n could have.
  if (data_.size() - pos_ >= n) return true;
  return Fail(pos_, "stream ends " + std::to_string(n - (data_.size() - pos_)) + " bytes early",
              err);
}

// None of the four integer readers checks for the end of the data; a caller must have covered
// their bytes with Need first.
uint8_t ObjectStreamReader::U8() { return static_cast<uint8_t>(data_[pos_++]); }

uint16_t ObjectStreamReader::U16() {
  // The high half is read in a statement of its own because C++ doesn't fix the order in which the
  // operands of | are evaluated. Two reads in one expression could swap the halves of the
  // big-endian number.
  uint16_t hi = U8();
  return static_cast<uint16_t>((hi << 8) | U8());
}

uint32_t ObjectStreamReader::U32() {
  uint32_t hi = U16();
  return (hi << 16) | U16();
}

uint64_t ObjectStreamReader::U64() {
  // The high half has to be 64 bits wide before the shift, as shifting a 32-bit value by 32 is
  // undefined.
  uint64_t hi = U32();
  return (hi << 32) | U32();
}

// The budget is set once, to twice the input's size plus 4096, and is never refilled: a 100-byte
// stream may use 4296 entries over all its objects.
bool ObjectStreamReader::ChargeCells(size_t n, std::string* err) {
  // An object costs a few bytes when its descriptor is a back-reference, but
  // gets one entry per class of its hierarchy; this keeps the total of such
  // entries in proportion to the input.
  if (n > cell_budget_) return Fail(pos_, "too many objects for the stream's size", err);
  cell_budget_ -= n;
  return true;
}

bool ObjectStreamReader::ReadHeader(std::string* err) {
  if (!Need(4, err)) return false;
  uint16_t magic = U16();
  if (magic != kObjectStreamMagic) {
    return Fail(0, "bad magic " + Hex(magic, 4) + ", expected 0xaced", err);
  }
  uint16_t version = U16();
  if (version != kObjectStreamVersion) {
    return Fail(2, "unsupported stream version " + std::to_string(version), err);
  }
  header_read_ = true;
  return true;
}

bool ObjectStreamReader::ReadContent(JavaRef* out, std::string* err) {
  if (!header_read_) return Fail(pos_, "stream header not read", err);
  return ReadContentAt(0, out, err);
}

// Reads a two-byte length and that many bytes. The second Need matters because substr would
// silently shorten a string that runs past the end. A malformed string is reported at the offset
// of its length, not of the bad byte.
bool ObjectStreamReader::ReadUtf(std::string* out, std::string* err) {
  size_t at = pos_;
  if (!Need(2, err)) return false;
  size_t length = U16();
  if (!Need(length, err)) return false;
  std::string_view bytes = data_.substr(pos_, length);
  pos_ += length;
  if (!ModifiedUtf8ToUtf8(bytes, out)) return Fail(at, "malformed modified UTF-8", err);
  return true;
}

// Turns a wire handle into a table index by subtracting the base, so 0x007e0002 names entry 2. The
// pointer handed out goes into handles_ and is valid only until the next entry is appended, so
// callers must finish with it before they read on.
bool ObjectStreamReader::ReadHandle(size_t at, const Handle** out, std::string* err) {
  if (!Need(4, err)) return false;
  const uint32_t wire = U32();
  if (wire < kObjectStreamBaseHandle || wire - kObjectStreamBaseHandle >= handles_.size()) {
    return Fail(at, "reference to handle " + Hex(wire, 8) + ", which was never assigned", err);
  }
  *out = &handles_[wire - kObjectStreamBaseHandle];
  return true;
}

bool ObjectStreamReader::ReadNestedTag(int depth, size_t* at, uint8_t* tag, std::string* err) {
  // Checked before the tag is consumed, so recursion stops here however long the input is. A depth
  // equal to the limit is still accepted.
  if (depth > kObjectStreamMaxDepth) {
    return Fail(pos_, "contents nested deeper than " + std::to_string(kObjectStreamMaxDepth), err);
  }
  *at = pos_;
  if (!Need(1, err)) return false;
  *tag = U8();
  return true;
}

bool ObjectStreamReader::ReadContentAt(int depth, JavaRef* out, std::string* err) {
  size_t at;
  uint8_t tag;
  if (!ReadNestedTag(depth, &at, &tag, err)) return false;
  switch (tag) {
    case kTcNull:
      out->reset();
      return true;
    case kTcReference: {
      const Handle* handle;
      if (!ReadHandle(at, &handle, err)) return false;
      // Descriptor entries have no node, so letting one through would hand back an empty
      // reference, which means null.
      if (handle->kind == Handle::Kind::kClassDesc) {
        return Fail(at, "reference to a class descriptor where a value is expected", err);
      }
      // An object's entry exists before its fields are read, so a field can name its own object.
      // Accepting that would close a loop of shared pointers, which would never be freed, and
      // expose a half-filled node.
      if (!handle->complete) {
        return Fail(at, "reference to an object whose fields are still being read", err);
      }
      *out = handle->node;
      return true;
    }
    case kTcString:
      // ReadNewString reads the tag itself, since ReadTypeName and ReadNewEnum call it with the
      // tag unread; step back to let it do so here too.
      pos_ = at;
      return ReadNewString(out, err);
    case kTcObject:
      return ReadNewObject(depth, out, err);
    case kTcEnum:
      return ReadNewEnum(depth, out, err);
    case kTcClassDesc:
      return Fail(at, "class descriptor where a value is expected", err);
    case kTcBlockData:
      return Fail(at, "block data where a value is expected", err);
    case kTcEndBlockData:
      return Fail(at, "end of block data where a value is expected", err);
    default:
      if (const char* name = UnsupportedTagName(tag)) {
        return Fail(at, std::string(name) + " (tag " + Hex(tag, 2) + ") is not supported", err);
      }
      return Fail(at, "unknown tag " + Hex(tag, 2), err);
  }
}

bool ObjectStreamReader::ReadNewString(JavaRef* out, std::string* err) {
  size_t at = pos_;
  if (!Need(1, err)) return false;
  uint8_t tag = U8();
  if (tag != kTcString) {
    return Fail(at, "expected a new string (tag 0x74), found tag " + Hex(tag, 2), err);
  }
  std::string text;
  if (!ReadUtf(&text, err)) return false;
  *out = MakeJavaString(std::move(text));
  // A string contains no further contents, so its entry is complete as soon as it is appended.
  // This is why ReadTypeName can use a string handle without testing the flag.
  handles_.push_back(Handle{Handle::Kind::kString, nullptr, *out, true});
  return true;
}

// Accepts a new descriptor, a reference to a finished one or, with allow_null, a null that marks
// the end of the superclass chain. An object or enum constant can't do without a class, so their
// readers pass false.
bool ObjectStreamReader::ReadClassDesc(int depth, bool allow_null, JavaClassDescPtr* out,
                                       std::string* err) {
  size_t at;
  uint8_t tag;
  if (!ReadNestedTag(depth, &at, &tag, err)) return false;
  switch (tag) {
    case kTcClassDesc:
      return ReadNewClassDesc(depth, out, err);
    case kTcReference: {
      const Handle* handle;
      if (!ReadHandle(at, &handle, err)) return false;
      if (handle->kind != Handle::Kind::kClassDesc) {
        return Fail(at,
                    std::string("reference to ") + KindName(static_cast<int>(handle->kind)) +
                        " where a class descriptor is expected",
                    err);
      }
      if (!handle->complete) {
        return Fail(at, "reference to a class descriptor that is still being read", err);
      }
      *out = handle->desc;
      return true;
    }
    case kTcNull:
      if (!allow_null) return Fail(at, "null where a class descriptor is expected", err);
      out->reset();
      return true;
    default:
      if (tag == kTcProxyClassDesc) {
        return Fail(at, "proxy class descriptor (tag 0x7d) is not supported", err);
      }
      return Fail(at, "expected a class descriptor, found tag " + Hex(tag, 2), err);
  }
}

bool ObjectStreamReader::ReadNewClassDesc(int depth, JavaClassDescPtr* out, std::string* err) {
  auto desc = std::make_shared<JavaClassDesc>();
  if (!ReadUtf(&desc->name, err)) return false;
  if (!Need(8 + 1 + 2, err)) return false;
  desc->serial_version = static_cast<int64_t>(U64());
  // The entry goes in after the name and serial version but before the fields, whose type names
  // may be new strings with handles of their own. If the descriptor gets handle 0, the first such
  // string gets 1. The index is kept instead of a pointer because those additions can reallocate
  // the table.
  size_t handle_index = handles_.size();
  handles_.push_back(Handle{Handle::Kind::kClassDesc, desc, nullptr, false});

  const std::string where = "class " + desc->name + ": ";
  size_t flags_at = pos_;
  desc->flags = U8();
  // Tested ahead of the serializable bit so that an externalizable class, which may lack that bit,
  // gets the more telling message.
  if ((desc->flags & kScExternalizable) != 0) {
    return Fail(flags_at, where + "externalizable classes are not supported", err);
  }
  if ((desc->flags & kScSerializable) == 0) {
    return Fail(flags_at, where + "flags " + Hex(desc->flags, 2) + " lack serializable (0x02)",
                err);
  }
  if ((desc->flags & ~(kScWriteMethod | kScSerializable | kScEnum)) != 0) {
    return Fail(flags_at, where + "unsupported flags " + Hex(desc->flags, 2), err);
  }
  size_t count_at = pos_;
  size_t field_count = U16();
  // A field takes at least a type code and a name length.
  if (field_count * 3 > data_.size() - pos_) {
    return Fail(count_at, where + std::to_string(field_count) + " fields can't fit in the stream",
                err);
  }
  if (desc->IsEnum() && (field_count != 0 || desc->serial_version != 0)) {
    return Fail(count_at, where + "enum class with fields or a non-zero serial version", err);
  }
  std::set<std::string> names;
  bool seen_object_field = false;
  for (size_t i = 0; i < field_count; ++i) {
    size_t field_at = pos_;
    if (!Need(1, err)) return false;
    JavaField field;
    uint8_t code = U8();
    if (!IsFieldTypeCode(code)) {
      return Fail(field_at, where + "unknown field type code " + Hex(code, 2), err);
    }
    field.type_code = static_cast<char>(code);
    if (!ReadUtf(&field.name, err)) return false;
    if (!field.IsPrimitive()) {
      if (!ReadTypeName(&field.type_name, err)) return false;
      // The type name repeats the code as its first character: 'L' goes with "Ljava/lang/String;"
      // and '[' with "[I".
      if (field.type_name.empty() || field.type_name[0] != field.type_code) {
        return Fail(field_at,
                    where + "field " + field.name + " has type name \"" + field.type_name +
                        "\", which doesn't match its type code",
                    err);
      }
      seen_object_field = true;
    } else if (seen_object_field) {
      // Primitive fields have to precede object fields; once an object field has been seen, a
      // primitive one is an error.
      return Fail(field_at, where + "primitive field " + field.name + " after an object field",
                  err);
    }
    if (!names.insert(field.name).second) {
      return Fail(field_at, where + "field " + field.name + " declared twice", err);
    }
    desc->fields.push_back(std::move(field));
  }
  size_t annotation_at = pos_;
  if (!Need(1, err)) return false;
  if (U8() != kTcEndBlockData) {
    return Fail(annotation_at, where + "class annotations are not supported", err);
  }
  size_t super_at = pos_;
  if (!ReadClassDesc(depth + 1, /*allow_null=*/true, &desc->super, err)) return false;
  // The depth limit doesn't cover this, because a superclass given by reference adds no nesting.
  // The count starts at 1 for the class itself, so a chain of exactly the limit passes and one
  // more fails. The walk ends because an unfinished descriptor can't be referenced, which rules
  // out loops.
  int chain = 1;
  for (const JavaClassDesc* d = desc->super.get(); d != nullptr; d = d->super.get()) {
    if (++chain > kObjectStreamMaxDepth) {
      return Fail(super_at,
                  where + "class hierarchy deeper than " + std::to_string(kObjectStreamMaxDepth),
                  err);
    }
  }
  // Set last, so that a superclass reference back to this descriptor is refused while it is still
  // being read.
  handles_[handle_index].complete = true;
  *out = std::move(desc);
  return true;
}

bool ObjectStreamReader::ReadTypeName(std::string* out, std::string* err) {
  size_t at = pos_;
  if (!Need(1, err)) return false;
  // Only a look at the tag: ReadNewString consumes it on its own, while the reference branch steps
  // over it by hand.
  uint8_t tag = static_cast<uint8_t>(data_[pos_]);
  if (tag == kTcString) {
    JavaRef node;
    if (!ReadNewString(&node, err)) return false;
    *out = *node->AsString();
    return true;
  }
  if (tag == kTcReference) {
    ++pos_;
    const Handle* handle;
    if (!ReadHandle(at, &handle, err)) return false;
    if (handle->kind != Handle::Kind::kString) {
      return Fail(at,
                  std::string("reference to ") + KindName(static_cast<int>(handle->kind)) +
                      " where a field's type name is expected",
                  err);
    }
    *out = *handle->node->AsString();
    return true;
  }
  return Fail(at, "expected a field's type name, found tag " + Hex(tag, 2), err);
}

bool ObjectStreamReader::ReadNewObject(int depth, JavaRef* out, std::string* err) {
  // ReadContentAt has already consumed the object's tag, so the error offset is one byte back.
  size_t at = pos_ - 1;
  JavaClassDescPtr desc;
  if (!ReadClassDesc(depth + 1, /*allow_null=*/false, &desc, err)) return false;
  if (desc->IsEnum()) {
    return Fail(at, "object of enum class " + desc->name + " (enum constants use tag 0x7e)", err);
  }
  std::vector<const JavaClassDesc*> chain = ClassChain(*desc);
  // Charged before anything is allocated, one entry for each class in the hierarchy.
  if (!ChargeCells(chain.size(), err)) return false;

  auto node = std::make_shared<JavaNode>(JavaNode{JavaObject{desc, {}}});
  JavaObject& object = std::get<JavaObject>(node->value);
  size_t handle_index = handles_.size();
  // Appended before the fields are read, so the object's handle is lower than those of new
  // contents inside it. The descriptor, read earlier, comes lower still.
  handles_.push_back(Handle{Handle::Kind::kObject, nullptr, node, false});

  object.class_data.resize(chain.size());
  // class_data[i] belongs to chain[i], and the stream holds the classes' data in the same order.
  // The raw pointers in chain stay valid because desc keeps the hierarchy alive.
  for (size_t i = 0; i < chain.size(); ++i) {
    if (!ReadClassData(depth, *chain[i], &object.class_data[i], err)) return false;
  }
  handles_[handle_index].complete = true;
  *out = std::move(node);
  return true;
}

// Values are stored in the order of desc.fields, so a value is matched to its field by position. A
// class with a write method has an annotation after its fields, which must be read up to its end
// tag or the next class's data would start in the wrong place.
bool ObjectStreamReader::ReadClassData(int depth, const JavaClassDesc& desc, JavaClassData* data,
                                       std::string* err) {
  data->values.reserve(desc.fields.size());
  for (const JavaField& field : desc.fields) {
    JavaValue value;
    if (!ReadFieldValue(depth, field, &value, err)) return false;
    data->values.push_back(std::move(value));
  }
  if (desc.HasWriteMethod()) return ReadAnnotation(depth, &data->annotation, err);
  return true;
}

bool ObjectStreamReader::ReadFieldValue(int depth, const JavaField& field, JavaValue* out,
                                        std::string* err) {
  if (!field.IsPrimitive()) {
    JavaRef ref;
    if (!ReadContentAt(depth + 1, &ref, err)) return false;
    *out = std::move(ref);
    return true;
  }
  // This one check covers the reads in all the cases below, so PrimitiveSize and the switch must
  // agree on every width. The casts choose which type JavaValue ends up holding.
  if (!Need(PrimitiveSize(field.type_code), err)) return false;
  switch (field.type_code) {
    case 'Z':
      // A JDK reads any non-zero byte as true.
      *out = U8() != 0;
      break;
    case 'B':
      *out = static_cast<int8_t>(U8());
      break;
    case 'C':
      *out = static_cast<char16_t>(U16());
      break;
    case 'S':
      *out = static_cast<int16_t>(U16());
      break;
    case 'I':
      *out = static_cast<int32_t>(U32());
      break;
    case 'J':
      *out = static_cast<int64_t>(U64());
      break;
    case 'F': {
      uint32_t bits = U32();
      float f;
      std::memcpy(&f, &bits, sizeof(f));
      *out = f;
      break;
    }
    case 'D': {
      uint64_t bits = U64();
      double d;
      std::memcpy(&d, &bits, sizeof(d));
      *out = d;
      break;
    }
  }
  return true;
}

// Collects blocks and contents in stream order until the end tag. A pass consumes at least one
// byte or fails, so the loop ends. Adjacent blocks stay separate items, and a block of length 0
// still adds one.
bool ObjectStreamReader::ReadAnnotation(int depth, std::vector<JavaAnnotationItem>* items,
                                        std::string* err) {
  for (;;) {
    if (!Need(1, err)) return false;
    uint8_t tag = static_cast<uint8_t>(data_[pos_]);
    if (tag == kTcEndBlockData) {
      ++pos_;
      return true;
    }
    if (tag == kTcBlockData) {
      ++pos_;
      if (!Need(1, err)) return false;
      size_t length = U8();
      if (!Need(length, err)) return false;
      items->push_back(JavaBlockData{std::string(data_.substr(pos_, length))});
      pos_ += length;
      continue;
    }
    JavaRef ref;
    if (!ReadContentAt(depth + 1, &ref, err)) return false;
    items->push_back(std::move(ref));
  }
}

bool ObjectStreamReader::ReadNewEnum(int depth, JavaRef* out, std::string* err) {
  size_t at = pos_ - 1;
  JavaClassDescPtr desc;
  if (!ReadClassDesc(depth + 1, /*allow_null=*/false, &desc, err)) return false;
  if (!desc->IsEnum()) {
    return Fail(at, "enum constant of class " + desc->name + ", which is not an enum", err);
  }
  size_t handle_index = handles_.size();
  // Takes the handle before the name is read, because the name is a new string and gets the next
  // one: descriptor 0, constant 1, name 2. The node can't be built without the name, so it is
  // filled in afterwards.
  handles_.push_back(Handle{Handle::Kind::kEnum, nullptr, nullptr, false});
  JavaRef name;
  if (!ReadNewString(&name, err)) return false;
  JavaRef node = MakeJavaEnum(desc, *name->AsString());
  handles_[handle_index].node = node;
  handles_[handle_index].complete = true;
  *out = std::move(node);
  return true;
}

bool DecodeObjectStream(std::string_view data, JavaRef* content, std::string* err) {
  ObjectStreamReader reader(data);
  if (!reader.ReadHeader(err) || !reader.ReadContent(content, err)) return false;
  // By now *content already holds the decoded value, so callers have to go by the return value and
  // not by whether content was set.
  if (!reader.AtEnd()) {
    *err = "offset " + std::to_string(reader.offset()) + ": " +
           std::to_string(data.size() - reader.offset()) + " bytes after the stream's content";
    return false;
  }
  return true;
}

}  // namespace tarvenix
