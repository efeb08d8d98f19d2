#ifndef ARCHIVE_JAVA_OBJECT_H_
#define ARCHIVE_JAVA_OBJECT_H_

// The values that a Java object stream carries, as a graph that the reader
// produces and the writer consumes (see archive/object_stream_format.h).
//
// A string, an enum constant or an object is a JavaNode. Fields, collection
// elements and stream contents hold a JavaRef to a node; an empty JavaRef is
// Java's null. Two JavaRefs to the same node are one Java instance: the reader
// resolves a back-reference to the node it already produced, and the writer
// writes a node it has written before as a back-reference. The graph is
// acyclic: the reader rejects a reference to an object whose fields are still
// being read, and the writer rejects a cycle.

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tarvenix {

struct JavaField {
  // 'Z' boolean, 'B' byte, 'C' char, 'S' short, 'I' int, 'J' long, 'F' float,
  // 'D' double, 'L' object, '[' array.
  char type_code = 0;
  std::string name;
  // For 'L' and '[': the declared type as a JVM signature, for example
  // "Ljava/lang/String;". Empty for primitives.
  std::string type_name;

  bool IsPrimitive() const { return type_code != 'L' && type_code != '['; }
  bool operator==(const JavaField&) const = default;
};

struct JavaClassDesc;
using JavaClassDescPtr = std::shared_ptr<const JavaClassDesc>;

struct JavaClassDesc {
  std::string name;  // binary class name, "java.util.ArrayList"
  int64_t serial_version = 0;
  uint8_t flags = 0;
  std::vector<JavaField> fields;  // in stream order
  JavaClassDescPtr super;         // null: no serializable superclass

  bool HasWriteMethod() const;
  bool IsEnum() const;
  // Index of the field `name` in `fields`, or -1.
  int FindField(std::string_view field_name) const;
};

// A descriptor with its fields in the order a JDK writes them: primitive
// fields first, then object fields, each group sorted by name in UTF-16 order.
JavaClassDescPtr MakeClassDesc(std::string name, int64_t serial_version, uint8_t flags,
                               std::vector<JavaField> fields, JavaClassDescPtr super = nullptr);
// The descriptor of an enum class: serial version 0, flags 0x12, no fields,
// superclass java.lang.Enum.
JavaClassDescPtr MakeEnumClassDesc(std::string name);
const JavaClassDescPtr& JavaLangEnumClassDesc();

// Shorthands for field declarations.
JavaField PrimitiveField(char type_code, std::string name);
JavaField ObjectField(std::string name, std::string type_signature);

// The classes of `desc` from the topmost superclass down to `desc` itself.
std::vector<const JavaClassDesc*> ClassChain(const JavaClassDesc& desc);

// Same name, serial version, flags, fields and superclass chain.
bool SameClassDesc(const JavaClassDesc& a, const JavaClassDesc& b);
// Same class names and serial versions along the superclass chain: what a JDK
// checks before it reads an object into its own class.
bool SameClassHierarchy(const JavaClassDesc& a, const JavaClassDesc& b);

struct JavaNode;
using JavaRef = std::shared_ptr<const JavaNode>;

// The value of one field. The alternative must match the field's type code:
// bool Z, int8_t B, char16_t C, int16_t S, int32_t I, int64_t J, float F,
// double D, JavaRef L and [.
using JavaValue =
    std::variant<bool, int8_t, char16_t, int16_t, int32_t, int64_t, float, double, JavaRef>;

// The Java default of a field: false, 0 or null.
JavaValue DefaultJavaValue(char type_code);
bool ValueMatchesType(const JavaValue& value, char type_code);

// One run of primitive data written by a write method (at most 255 bytes).
struct JavaBlockData {
  std::string bytes;
  bool operator==(const JavaBlockData&) const = default;
};
using JavaAnnotationItem = std::variant<JavaBlockData, JavaRef>;

// The part of an object that one class of its hierarchy contributes.
struct JavaClassData {
  std::vector<JavaValue> values;  // one per field of that class's descriptor
  // What the class's own write method wrote after the fields: block data and
  // contents in order. Empty for a class without a write method.
  std::vector<JavaAnnotationItem> annotation;
};

struct JavaObject {
  JavaClassDescPtr desc;
  std::vector<JavaClassData> class_data;  // parallel to ClassChain(*desc)

  // The field `name` of the most derived class that declares it, or nullptr.
  const JavaValue* FindField(std::string_view field_name) const;
  // The data of the class `class_name` in the hierarchy, or nullptr.
  const JavaClassData* DataOf(std::string_view class_name) const;
};

struct JavaEnumConstant {
  JavaClassDescPtr desc;
  std::string name;
};

struct JavaNode {
  // Strings hold UTF-8; an unpaired UTF-16 surrogate, which Java strings may
  // carry, is kept as its 3-byte form so that it survives a round trip.
  std::variant<std::string, JavaEnumConstant, JavaObject> value;

  const std::string* AsString() const { return std::get_if<std::string>(&value); }
  const JavaEnumConstant* AsEnum() const { return std::get_if<JavaEnumConstant>(&value); }
  const JavaObject* AsObject() const { return std::get_if<JavaObject>(&value); }
};

JavaRef MakeJavaString(std::string utf8);
// Null for nullopt, else a new string node.
JavaRef MakeNullableJavaString(const std::optional<std::string>& utf8);
// REQUIRES: desc->IsEnum().
JavaRef MakeJavaEnum(JavaClassDescPtr desc, std::string name);

// The class name of an object or enum constant, "java.lang.String" for a
// string, "null" for null; for messages.
std::string JavaTypeName(const JavaRef& ref);

// Builds an object node with every field at its Java default. Misuse (an
// unknown field, a value of the wrong type, data for a class without a write
// method) is a programming error and aborts with a message.
class JavaObjectBuilder {
 public:
  // REQUIRES: desc is not an enum.
  explicit JavaObjectBuilder(JavaClassDescPtr desc);

  // Sets the field `name` of the most derived class that declares it.
  JavaObjectBuilder& Set(std::string_view name, JavaValue value);
  JavaObjectBuilder& SetBool(std::string_view name, bool value) { return Set(name, value); }
  JavaObjectBuilder& SetInt(std::string_view name, int32_t value) { return Set(name, value); }
  JavaObjectBuilder& SetLong(std::string_view name, int64_t value) { return Set(name, value); }
  JavaObjectBuilder& SetFloat(std::string_view name, float value) { return Set(name, value); }
  JavaObjectBuilder& SetRef(std::string_view name, JavaRef value) { return Set(name, value); }
  // A new string node, or null for nullopt.
  JavaObjectBuilder& SetString(std::string_view name, const std::optional<std::string>& value);

  // Appends to the write-method data of the class `class_name` of the hierarchy.
  JavaObjectBuilder& AddBlock(std::string_view class_name, std::string bytes);
  JavaObjectBuilder& AddContent(std::string_view class_name, JavaRef value);

  // The finished node. The builder must not be used afterwards.
  JavaRef Build();

 private:
  JavaClassData& DataFor(std::string_view class_name);

  JavaObject object_;
  std::vector<const JavaClassDesc*> chain_;
};

// Structural equality: same kinds, class descriptors, field values, write-method
// data and strings, whether or not nodes are shared.
bool JavaDeepEquals(const JavaRef& a, const JavaRef& b);

// A copy made of new nodes (class descriptors are shared). Sharing within
// `ref` is kept in the copy; nothing of the copy is shared with `ref`.
JavaRef CloneJavaValue(const JavaRef& ref);

// A value that a record carries without interpreting it, such as a list that
// is always empty in this installer. Compares by structure. Records write a
// copy of it, so two records never share one Java instance through it.
struct JavaOpaque {
  JavaRef ref;
  bool operator==(const JavaOpaque& other) const { return JavaDeepEquals(ref, other.ref); }
};

}  // namespace tarvenix

#endif  // ARCHIVE_JAVA_OBJECT_H_
