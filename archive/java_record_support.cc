/*
 * Moves values between decoded Java object graphs and plain C++ values. On reading, stream bytes
 * become a graph, an object is checked against the expected class hierarchy, and its fields are
 * then looked up by name and copied out. Strings and collection elements taken from the graph are
 * charged to one shared budget, passed along as the context pointer. Fallible functions return
 * false with a message in *err, and callers put the place in front of it as the failure travels
 * outwards. Writing goes the other way, building new nodes and lists that are then encoded as one
 * stream.
 */
#include "archive/java_record_support.h"

#include <set>
#include <utility>

#include "archive/collections.h"
#include "archive/object_stream_reader.h"
#include "archive/object_stream_writer.h"

namespace tarvenix {
namespace {

// Records rarely copy a value twice; sixteen times the stream is far beyond
// any real record and still keeps a hostile stream's records small.
constexpr size_t kBudgetPerStreamByte = 16;
constexpr size_t kBudgetBase = 1 << 20;

// "java.util.ArrayList" gives "ArrayList"; a name without a dot is returned whole.
std::string SimpleName(const std::string& class_name) {
  size_t dot = class_name.rfind('.');
  return dot == std::string::npos ? class_name : class_name.substr(dot + 1);
}

}  // namespace

// A stream of 1000 bytes gets 1000 * 16 + 1048576 = 1064576 bytes, so even a tiny stream has the
// flat 1 MiB to spend.
RecordDecodeContext::RecordDecodeContext(size_t stream_size)
    : remaining_(stream_size * kBudgetPerStreamByte + kBudgetBase) {}

bool RecordDecodeContext::Charge(size_t bytes, std::string* err) {
  // Comparing before subtracting keeps the unsigned counter from wrapping. A charge equal to the
  // remainder succeeds, and a refused one leaves the budget as it was.
  if (bytes > remaining_) {
    *err = "the stream's values are shared too often to be copied into records";
    return false;
  }
  remaining_ -= bytes;
  return true;
}

// The returned pointer points into the node that `ref` owns, so it is valid only while something
// keeps that node alive.
const JavaObject* ExpectJavaObject(const JavaRef& ref, const JavaClassDesc& desc,
                                   std::string_view what, std::string* err) {
  // A null reference, a string and an enum constant all end up as nullptr here and share the
  // message below.
  const JavaObject* object = ref ? ref->AsObject() : nullptr;
  if (object == nullptr) {
    *err = std::string(what) + ": expected a " + desc.name + ", found " + JavaTypeName(ref);
    return nullptr;
  }
  // Only class names and serial versions are compared, not field lists, so a field can still be
  // absent or of another type; JavaFieldReader::Find checks that for each access.
  if (!SameClassHierarchy(*object->desc, desc)) {
    *err = std::string(what) + ": expected a " + desc.name + ", found " +
           (object->desc->name == desc.name ? "another version of it (class names or serial "
                                              "version numbers differ)"
                                            : object->desc->name);
    return nullptr;
  }
  return object;
}

JavaFieldReader::JavaFieldReader(const JavaObject& object, RecordDecodeContext* context)
    : object_(object), context_(context) {}

std::string JavaFieldReader::Where(std::string_view name) const {
  return SimpleName(object_.desc->name) + "." + std::string(name);
}

// The type check here is what lets the typed getters call std::get without risking an exception.
// It sees only the alternative the value holds, so a reference passes as 'L' whatever class its
// field declares.
const JavaValue* JavaFieldReader::Find(std::string_view name, char type_code,
                                       std::string* err) const {
  const JavaValue* value = object_.FindField(name);
  if (value == nullptr) {
    *err = Where(name) + ": no such field in the stream";
    return nullptr;
  }
  if (!ValueMatchesType(*value, type_code)) {
    *err = Where(name) + ": field has another type than '" + std::string(1, type_code) + "'";
    return nullptr;
  }
  return value;
}

bool JavaFieldReader::Bool(std::string_view name, bool* out, std::string* err) const {
  const JavaValue* value = Find(name, 'Z', err);
  if (value == nullptr) return false;
  *out = std::get<bool>(*value);
  return true;
}

bool JavaFieldReader::Int(std::string_view name, int32_t* out, std::string* err) const {
  const JavaValue* value = Find(name, 'I', err);
  if (value == nullptr) return false;
  *out = std::get<int32_t>(*value);
  return true;
}

bool JavaFieldReader::Long(std::string_view name, int64_t* out, std::string* err) const {
  const JavaValue* value = Find(name, 'J', err);
  if (value == nullptr) return false;
  *out = std::get<int64_t>(*value);
  return true;
}

// A null reference is a success here, so callers that need a node must test for it themselves.
bool JavaFieldReader::Ref(std::string_view name, JavaRef* out, std::string* err) const {
  const JavaValue* value = Find(name, 'L', err);
  if (value == nullptr) return false;
  *out = std::get<JavaRef>(*value);
  return true;
}

bool JavaFieldReader::String(std::string_view name, std::optional<std::string>* out,
                             std::string* err) const {
  JavaRef ref;
  if (!Ref(name, &ref, err)) return false;
  // Java null becomes nullopt and costs nothing, while an empty Java string becomes an engaged,
  // empty optional.
  if (!ref) {
    out->reset();
    return true;
  }
  std::string text;
  if (!StringFromJava(ref, context_, Where(name), &text, err)) return false;
  *out = std::move(text);
  return true;
}

// Stores a reference to the existing node, so nothing is copied or charged; the copy is made by
// OpaqueToJava when the value is written.
bool JavaFieldReader::Opaque(std::string_view name, JavaOpaque* out, std::string* err) const {
  return Ref(name, &out->ref, err);
}

bool JavaFieldReader::EnumIndex(std::string_view name, std::string_view enum_class,
                                const std::vector<std::string_view>& constants, size_t* index,
                                std::string* err) const {
  JavaRef ref;
  if (!Ref(name, &ref, err)) return false;
  // Null, strings and ordinary objects give nullptr and are rejected together with constants of
  // another enum class.
  const JavaEnumConstant* constant = ref ? ref->AsEnum() : nullptr;
  if (constant == nullptr || constant->desc->name != enum_class) {
    *err = Where(name) + ": expected a constant of " + std::string(enum_class) + ", found " +
           JavaTypeName(ref);
    return false;
  }
  // The result is the position in the caller's list, not anything read from the stream: with
  // constants {"A", "B"}, "B" gives 1. The order of that list must therefore match how the caller
  // interprets the index.
  for (size_t i = 0; i < constants.size(); ++i) {
    if (constants[i] == constant->name) {
      *index = i;
      return true;
    }
  }
  *err = Where(name) + ": unknown constant " + constant->name + " of " + std::string(enum_class);
  return false;
}

bool StringFromJava(const JavaRef& ref, RecordDecodeContext* context, std::string_view what,
                    std::string* out, std::string* err) {
  const std::string* text = ref ? ref->AsString() : nullptr;
  if (text == nullptr) {
    *err = std::string(what) + ": expected a string, found " + JavaTypeName(ref);
    return false;
  }
  // Charged before the copy, so a string over budget is never duplicated. Each call charges again,
  // even for the same node, which is how many references to one long string use up the budget.
  if (!context->Charge(text->size(), err)) return FailWithContext(what, err);
  *out = *text;
  return true;
}

JavaRef StringListToJava(const std::vector<std::string>& strings) {
  return ListToJava(strings, [](const std::string& s) { return MakeJavaString(s); });
}

bool ListElementsFromJava(const JavaRef& ref, RecordDecodeContext* context, std::string_view what,
                          std::vector<JavaRef>* out, std::string* err) {
  if (!DecodeArrayList(ref, out, err)) return FailWithContext(what, err);
  // Ten elements cost 10 * 32 = 320 bytes; text inside them is charged separately when it is
  // copied. *out is already filled here, so it may hold elements even when the charge fails.
  if (!context->Charge(out->size() * kRecordElementCost, err)) return FailWithContext(what, err);
  return true;
}

bool StringListFromJava(const JavaRef& ref, RecordDecodeContext* context, std::string_view what,
                        std::vector<std::string>* out, std::string* err) {
  std::vector<JavaRef> elements;
  if (!ListElementsFromJava(ref, context, what, &elements, err)) return false;
  out->clear();
  out->reserve(elements.size());
  for (size_t i = 0; i < elements.size(); ++i) {
    std::string text;
    // A null element fails, since StringFromJava accepts only string nodes. Elements are numbered
    // from 1 in messages, and those read before the failure stay in *out.
    if (!StringFromJava(elements[i], context,
                        std::string(what) + " element " + std::to_string(i + 1), &text, err)) {
      return false;
    }
    out->push_back(std::move(text));
  }
  return true;
}

bool StringPairsFromJava(const JavaRef& ref, RecordDecodeContext* context, std::string_view what,
                         std::vector<std::pair<std::string, std::string>>* out, std::string* err) {
  JavaEntries entries;
  if (!DecodeMap(ref, &entries, err)) return FailWithContext(what, err);
  if (!context->Charge(entries.size() * kRecordElementCost, err)) {
    return FailWithContext(what, err);
  }
  out->clear();
  out->reserve(entries.size());
  for (const auto& [key, value] : entries) {
    std::string k, v;
    if (!StringFromJava(key, context, std::string(what) + " key", &k, err)) return false;
    // The key has to be read first because the message for a bad value quotes it.
    if (!StringFromJava(value, context, std::string(what) + " value of " + k, &v, err)) {
      return false;
    }
    out->emplace_back(std::move(k), std::move(v));
  }
  // Runs after all pairs are stored, so *out still holds them when a repeated key makes the call
  // fail.
  return CheckUniqueKeys(*out, what, err);
}

bool CheckUniqueKeys(const std::vector<std::pair<std::string, std::string>>& entries,
                     std::string_view what, std::string* err) {
  // The views point into the strings of `entries`, which avoids copying the keys and is valid
  // because the vector doesn't change during the loop.
  std::set<std::string_view> keys;
  for (const auto& entry : entries) {
    if (!keys.insert(entry.first).second) {
      *err = std::string(what) + ": repeated key " + entry.first;
      return false;
    }
  }
  return true;
}

JavaRef OpaqueToJava(const JavaOpaque& value) { return CloneJavaValue(value.ref); }

// Each element is cloned on its own, so a node shared by two elements becomes two separate
// instances in the new list.
JavaRef OpaqueListToJava(const std::vector<JavaOpaque>& elements) {
  return ListToJava(elements, OpaqueToJava);
}

bool OpaqueListFromJava(const JavaRef& ref, RecordDecodeContext* context, std::string_view what,
                        std::vector<JavaOpaque>* out, std::string* err) {
  std::vector<JavaRef> elements;
  if (!ListElementsFromJava(ref, context, what, &elements, err)) return false;
  out->clear();
  // Only the references move, so the per-element cost already charged is all this list pays,
  // however large the values behind it are.
  for (JavaRef& element : elements) out->push_back(JavaOpaque{std::move(element)});
  return true;
}

bool EncodeRecordStream(const JavaRef& content, std::string_view what, std::string* out,
                        std::string* err) {
  if (!EncodeObjectStream(content, out, err)) return FailWithContext(what, err);
  return true;
}

bool DecodeRecordStream(std::string_view data, std::string_view what, JavaRef* content,
                        std::string* err) {
  if (!DecodeObjectStream(data, content, err)) return FailWithContext(what, err);
  return true;
}

// Takes no context and charges nothing; DecodeRecordListStream sets up the budget afterwards and
// charges element by element.
bool DecodeRecordListElements(std::string_view data, std::string_view what,
                              std::vector<JavaRef>* elements, std::string* err) {
  JavaRef content;
  // DecodeRecordStream has already put `what` in front of its message, so adding it here would
  // repeat it; the DecodeArrayList failure below still needs it.
  if (!DecodeRecordStream(data, what, &content, err)) return false;
  if (!DecodeArrayList(content, elements, err)) return FailWithContext(what, err);
  return true;
}

// *err must already hold the inner message. Nested calls build the path from the inside out: "x"
// wrapped with "list" and then "panel 3" reads "panel 3: list: x".
bool FailWithContext(std::string_view what, std::string* err) {
  *err = std::string(what) + ": " + *err;
  return false;
}

}  // namespace tarvenix
