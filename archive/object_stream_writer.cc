/*
 * Turns a graph of Java values into object stream bytes, appended to one growing buffer.
 * WriteContent enters at WriteAt, which picks null, a back reference, a string, an enum constant
 * or an object; objects come back to WriteAt through their reference fields and annotations. A
 * handle isn't written where it is assigned, because a reader counts along by itself, so
 * NextHandle must run at exactly the point where the reader counts. The handle tables live as long
 * as the writer, so a later content can refer to an earlier one. A failure returns false with err
 * set and leaves partial bytes in the buffer.
 */
#include "archive/object_stream_writer.h"

#include <cstring>
#include <set>
#include <utility>

#include "archive/java_modified_utf8.h"
#include "archive/object_stream_format.h"

namespace tarvenix {

// The first item to be given a handle gets kObjectStreamBaseHandle itself, the next one that value
// plus 1.
ObjectStreamWriter::ObjectStreamWriter() : next_handle_(kObjectStreamBaseHandle) {
  U16(kObjectStreamMagic);
  U16(kObjectStreamVersion);
}

void ObjectStreamWriter::U8(uint8_t v) { out_.push_back(static_cast<char>(v)); }

// High byte first, as Java streams need: 0x1234 goes out as 12 34. U32 and U64 keep that order by
// writing their upper half first.
void ObjectStreamWriter::U16(uint16_t v) {
  U8(static_cast<uint8_t>(v >> 8));
  U8(static_cast<uint8_t>(v));
}

void ObjectStreamWriter::U32(uint32_t v) {
  U16(static_cast<uint16_t>(v >> 16));
  U16(static_cast<uint16_t>(v));
}

void ObjectStreamWriter::U64(uint64_t v) {
  U32(static_cast<uint32_t>(v >> 32));
  U32(static_cast<uint32_t>(v));
}

void ObjectStreamWriter::Reference(uint32_t handle) {
  U8(kTcReference);
  U32(handle);
}

namespace {

// Modified UTF-8 with its 2-byte length, as DataOutput.writeUTF writes it.
bool AppendUtf(const std::string& text, std::string_view what, std::string* out, std::string* err) {
  std::string bytes;
  // Converted before measuring, because the limit counts encoded bytes: a NUL grows from one byte
  // to two.
  if (!Utf8ToModifiedUtf8(text, &bytes)) {
    *err = std::string(what) + " is not valid UTF-8";
    return false;
  }
  if (bytes.size() > kObjectStreamMaxUtfLength) {
    *err = std::string(what) + " takes " + std::to_string(bytes.size()) +
           " bytes of modified UTF-8; at most 65535 fit";
    return false;
  }
  // A size of 300, which is 0x012C, gives the bytes 01 2C. The check above keeps the size within
  // two bytes.
  out->push_back(static_cast<char>(bytes.size() >> 8));
  out->push_back(static_cast<char>(bytes.size() & 0xFF));
  out->append(bytes);
  return true;
}

// WriteClassDesc runs this before it emits the descriptor's first byte. It looks at one class
// only; the superclass is checked when its own descriptor is written.
bool CheckDesc(const JavaClassDesc& desc, std::string* err) {
  const std::string where = "class " + desc.name + ": ";
  // The serializable bit must be set and the externalizable bit clear; besides these, only the
  // write method and enum bits may appear.
  if ((desc.flags & kScSerializable) == 0 || (desc.flags & kScExternalizable) != 0 ||
      (desc.flags & ~(kScWriteMethod | kScSerializable | kScEnum)) != 0) {
    *err = where + "unsupported flags " + std::to_string(desc.flags);
    return false;
  }
  if (desc.IsEnum() && (!desc.fields.empty() || desc.serial_version != 0)) {
    *err = where + "enum class with fields or a non-zero serial version";
    return false;
  }
  std::set<std::string> names;
  bool seen_object_field = false;
  for (const JavaField& field : desc.fields) {
    // strchr also matches the terminating NUL, so a zero type code would count as found and needs
    // its own test.
    if (std::strchr("ZBCSIJFDL[", field.type_code) == nullptr || field.type_code == 0) {
      *err = where + "field " + field.name + " has an unknown type code";
      return false;
    }
    if (field.IsPrimitive()) {
      // Once an object field has been seen, no primitive may follow: I, J, L passes, while I, L, J
      // fails at J.
      if (seen_object_field) {
        *err = where + "primitive field " + field.name + " after an object field";
        return false;
      }
    } else {
      seen_object_field = true;
      // The name repeats the code as its first character: L goes with Ljava/lang/String; and [
      // with [I.
      if (field.type_name.empty() || field.type_name[0] != field.type_code) {
        *err = where + "field " + field.name + " has a type name that doesn't match its type code";
        return false;
      }
    }
    if (!names.insert(field.name).second) {
      *err = where + "field " + field.name + " declared twice";
      return false;
    }
  }
  return true;
}

}  // namespace

bool ObjectStreamWriter::WriteContent(const JavaRef& value, std::string* err) {
  return WriteAt(0, value, err);
}

bool ObjectStreamWriter::WriteAt(int depth, const JavaRef& value, std::string* err) {
  // The outermost value has depth 0, so with a limit of 64 a value at depth 64 still passes and
  // one at 65 fails. This also bounds the recursion.
  if (depth > kObjectStreamMaxDepth) {
    *err = "contents nested deeper than " + std::to_string(kObjectStreamMaxDepth);
    return false;
  }
  if (!value) {
    U8(kTcNull);
    return true;
  }
  // The lookup goes by address, so two equal strings in separate nodes are both written out. The
  // table holds bare pointers: a node must stay alive while its writer is in use, or a new node at
  // the same address would pass for the old one.
  if (auto it = nodes_.find(value.get()); it != nodes_.end()) {
    // A node gets its handle before its fields are written, so a handle alone doesn't show that
    // the node is finished.
    if (in_progress_.count(value.get()) != 0) {
      *err = "object of class " + JavaTypeName(value) + " contains itself";
      return false;
    }
    Reference(it->second);
    return true;
  }
  if (const std::string* text = value->AsString()) {
    // Records the handle that WriteString is about to take; nothing may call NextHandle in
    // between.
    nodes_.emplace(value.get(), next_handle_);
    return WriteString(*text, err);
  }
  // Enum nodes don't enter nodes_. WriteEnum matches them by class and name, so two nodes for one
  // constant share a handle.
  if (const JavaEnumConstant* constant = value->AsEnum()) return WriteEnum(depth, *constant, err);
  return WriteObject(depth, value.get(), *value->AsObject(), err);
}

bool ObjectStreamWriter::WriteString(const std::string& text, std::string* err) {
  U8(kTcString);
  NextHandle();
  return AppendUtf(text, "string", &out_, err);
}

bool ObjectStreamWriter::WriteTypeName(const std::string& type_name, std::string* err) {
  // Kept apart from nodes_, so a string value that equals a type name is still written as a new
  // string.
  if (auto it = type_names_.find(type_name); it != type_names_.end()) {
    Reference(it->second);
    return true;
  }
  type_names_.emplace(type_name, next_handle_);
  return WriteString(type_name, err);
}

bool ObjectStreamWriter::WriteClassDesc(int depth, const JavaClassDescPtr& desc, std::string* err) {
  if (depth > kObjectStreamMaxDepth) {
    *err = "contents nested deeper than " + std::to_string(kObjectStreamMaxDepth);
    return false;
  }
  if (!desc) {
    U8(kTcNull);
    return true;
  }
  if (auto it = descs_.find(desc->name); it != descs_.end()) {
    if (!SameClassDesc(*it->second.desc, *desc)) {
      *err = "class " + desc->name + " occurs with two different descriptors";
      return false;
    }
    Reference(it->second.handle);
    return true;
  }
  if (!CheckDesc(*desc, err)) return false;
  if (ClassChain(*desc).size() > static_cast<size_t>(kObjectStreamMaxDepth)) {
    *err = "class " + desc->name + ": class hierarchy deeper than " +
           std::to_string(kObjectStreamMaxDepth);
    return false;
  }
  U8(kTcClassDesc);
  if (!AppendUtf(desc->name, "class name " + desc->name, &out_, err)) return false;
  U64(static_cast<uint64_t>(desc->serial_version));
  // The handle falls after the serial version and before the fields. If the descriptor gets handle
  // n, the first new type name below gets n + 1.
  descs_.emplace(desc->name, DescEntry{desc, NextHandle()});
  U8(desc->flags);
  U16(static_cast<uint16_t>(desc->fields.size()));
  for (const JavaField& field : desc->fields) {
    U8(static_cast<uint8_t>(field.type_code));
    if (!AppendUtf(field.name, "field name " + field.name, &out_, err)) return false;
    if (!field.IsPrimitive() && !WriteTypeName(field.type_name, err)) return false;
  }
  U8(kTcEndBlockData);
  // The superclass descriptor follows directly. The recursion ends at a null desc, which writes
  // kTcNull, or at a class already written, which writes a reference.
  return WriteClassDesc(depth + 1, desc->super, err);
}

bool ObjectStreamWriter::WriteEnum(int depth, const JavaEnumConstant& constant, std::string* err) {
  // The NUL keeps pairs such as "ab", "c" and "a", "bc" from giving the same key.
  std::string key = constant.desc->name + '\0' + constant.name;
  if (auto it = enums_.find(key); it != enums_.end()) {
    Reference(it->second);
    return true;
  }
  if (!constant.desc->IsEnum()) {
    *err = "enum constant of class " + constant.desc->name + ", which is not an enum";
    return false;
  }
  U8(kTcEnum);
  if (!WriteClassDesc(depth + 1, constant.desc, err)) return false;
  // Handles go to the descriptor first, then to the constant, then to its name string.
  enums_.emplace(std::move(key), NextHandle());
  // A JDK writes the constant's name as a new string every time, never as a
  // reference to an equal string.
  return WriteString(constant.name, err);
}

bool ObjectStreamWriter::WriteObject(int depth, const JavaNode* node, const JavaObject& object,
                                     std::string* err) {
  const JavaClassDesc& desc = *object.desc;
  if (desc.IsEnum()) {
    *err = "object of enum class " + desc.name;
    return false;
  }
  std::vector<const JavaClassDesc*> chain = ClassChain(desc);
  // The loop below uses one index for both lists, class_data[i] belonging to chain[i], so their
  // lengths must agree.
  if (object.class_data.size() != chain.size()) {
    *err = "object of class " + desc.name + " has data for " +
           std::to_string(object.class_data.size()) + " classes, its hierarchy has " +
           std::to_string(chain.size());
    return false;
  }
  U8(kTcObject);
  if (!WriteClassDesc(depth + 1, object.desc, err)) return false;
  // Assigned after the descriptor has taken its handles and before any field value, so WriteAt
  // recognises a path that leads back to this node.
  nodes_.emplace(node, NextHandle());
  in_progress_.insert(node);
  for (size_t i = 0; i < chain.size(); ++i) {
    const JavaClassDesc& cls = *chain[i];
    const JavaClassData& data = object.class_data[i];
    if (data.values.size() != cls.fields.size()) {
      *err = "object of class " + desc.name + " has " + std::to_string(data.values.size()) +
             " values for the " + std::to_string(cls.fields.size()) + " fields of " + cls.name;
      return false;
    }
    for (size_t f = 0; f < cls.fields.size(); ++f) {
      if (!WriteFieldValue(depth, cls, cls.fields[f], data.values[f], err)) return false;
    }
    // Without a write method a class has neither annotation nor end marker. With one, the end
    // marker is written even when the annotation is empty.
    if (!cls.HasWriteMethod()) {
      if (!data.annotation.empty()) {
        *err = "class " + cls.name + " has write method data but no write method";
        return false;
      }
      continue;
    }
    for (const JavaAnnotationItem& item : data.annotation) {
      if (const JavaBlockData* block = std::get_if<JavaBlockData>(&item)) {
        // The length goes out as a single byte, hence this limit.
        if (block->bytes.size() > kObjectStreamMaxBlockLength) {
          *err = "class " + cls.name + ": block data of " + std::to_string(block->bytes.size()) +
                 " bytes; at most 255 fit";
          return false;
        }
        U8(kTcBlockData);
        U8(static_cast<uint8_t>(block->bytes.size()));
        out_.append(block->bytes);
      } else if (!WriteAt(depth + 1, std::get<JavaRef>(item), err)) {
        return false;
      }
    }
    U8(kTcEndBlockData);
  }
  // The node is complete now, and meeting it again gives a plain reference.
  in_progress_.erase(node);
  return true;
}

bool ObjectStreamWriter::WriteFieldValue(int depth, const JavaClassDesc& desc,
                                         const JavaField& field, const JavaValue& value,
                                         std::string* err) {
  // The std::get calls below throw when the value holds another type, so the match is checked
  // first.
  if (!ValueMatchesType(value, field.type_code)) {
    *err = "class " + desc.name + ": value of the wrong type for field " + field.name;
    return false;
  }
  switch (field.type_code) {
    case 'Z':
      U8(std::get<bool>(value) ? 1 : 0);
      return true;
    case 'B':
      U8(static_cast<uint8_t>(std::get<int8_t>(value)));
      return true;
    case 'C':
      U16(static_cast<uint16_t>(std::get<char16_t>(value)));
      return true;
    case 'S':
      U16(static_cast<uint16_t>(std::get<int16_t>(value)));
      return true;
    case 'I':
      U32(static_cast<uint32_t>(std::get<int32_t>(value)));
      return true;
    case 'J':
      U64(static_cast<uint64_t>(std::get<int64_t>(value)));
      return true;
    case 'F': {
      uint32_t bits;
      float f = std::get<float>(value);
      // Copies the bit pattern unchanged: 1.0f goes out as 3F 80 00 00.
      std::memcpy(&bits, &f, sizeof(bits));
      U32(bits);
      return true;
    }
    case 'D': {
      uint64_t bits;
      double d = std::get<double>(value);
      std::memcpy(&bits, &d, sizeof(bits));
      U64(bits);
      return true;
    }
    default:
      // Codes L and [ end up here; an empty ref becomes kTcNull in WriteAt.
      return WriteAt(depth + 1, std::get<JavaRef>(value), err);
  }
}

bool EncodeObjectStream(const JavaRef& content, std::string* out, std::string* err) {
  ObjectStreamWriter writer;
  // out is assigned only on success, so a failed call leaves its old contents in place.
  if (!writer.WriteContent(content, err)) return false;
  *out = writer.TakeBytes();
  return true;
}

}  // namespace tarvenix
