#ifndef ARCHIVE_JAVA_RECORD_SUPPORT_H_
#define ARCHIVE_JAVA_RECORD_SUPPORT_H_

// What the typed descriptor records share: reading fields of a decoded object
// with messages that name the class and field, a budget for copying values
// out of the graph, and the small collections of strings and opaque values.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/collections.h"
#include "archive/java_object.h"

namespace tarvenix {

// A stream can name one string or list from many places by reference; the
// records copy such values once per place. The budget bounds those copies by
// a multiple of the stream's size, so a small stream can't make huge records.
class RecordDecodeContext {
 public:
  explicit RecordDecodeContext(size_t stream_size);

  // Accounts for `bytes` copied into a record; false once the budget is spent.
  bool Charge(size_t bytes, std::string* err);

  // Nesting of records inside records (a linked pack file's own link).
  int depth = 0;

 private:
  size_t remaining_;
};

// Cost charged for one element of a list or map, beyond its strings.
inline constexpr size_t kRecordElementCost = 32;

// `ref` as an object of exactly the class of `desc`: same name and serial
// version in every class of the hierarchy. `what` names the place for the
// message ("panel 3").
const JavaObject* ExpectJavaObject(const JavaRef& ref, const JavaClassDesc& desc,
                                   std::string_view what, std::string* err);

// Typed access to the fields of one object. Messages read
// "<SimpleClassName>.<field>: <problem>".
class JavaFieldReader {
 public:
  // `object` and `context` must outlive the reader.
  JavaFieldReader(const JavaObject& object, RecordDecodeContext* context);

  bool Bool(std::string_view name, bool* out, std::string* err) const;
  bool Int(std::string_view name, int32_t* out, std::string* err) const;
  bool Long(std::string_view name, int64_t* out, std::string* err) const;
  // Any object field's value (null included).
  bool Ref(std::string_view name, JavaRef* out, std::string* err) const;
  // A string or null.
  bool String(std::string_view name, std::optional<std::string>* out, std::string* err) const;
  bool Opaque(std::string_view name, JavaOpaque* out, std::string* err) const;
  // A non-null constant of the enum class `enum_class`, returned as its index
  // in `constants`.
  bool EnumIndex(std::string_view name, std::string_view enum_class,
                 const std::vector<std::string_view>& constants, size_t* index,
                 std::string* err) const;

  RecordDecodeContext* context() const { return context_; }
  // "<SimpleClassName>.<name>", for messages of the caller.
  std::string Where(std::string_view name) const;

 private:
  const JavaValue* Find(std::string_view name, char type_code, std::string* err) const;

  const JavaObject& object_;
  RecordDecodeContext* context_;
};

// The text of a string node, charged to the context; `what` names the place.
bool StringFromJava(const JavaRef& ref, RecordDecodeContext* context, std::string_view what,
                    std::string* out, std::string* err);

// The elements of the ArrayList `ref`, each charged kRecordElementCost;
// messages are prefixed with `what`.
bool ListElementsFromJava(const JavaRef& ref, RecordDecodeContext* context, std::string_view what,
                          std::vector<JavaRef>* out, std::string* err);

// An ArrayList of the values `to_java` makes of `items`, in order.
template <typename Item, typename ToJava>
JavaRef ListToJava(const std::vector<Item>& items, ToJava to_java) {
  std::vector<JavaRef> elements;
  elements.reserve(items.size());
  for (const Item& item : items) elements.push_back(to_java(item));
  return MakeArrayList(std::move(elements));
}

// An ArrayList of strings (the element nodes are new).
JavaRef StringListToJava(const std::vector<std::string>& strings);
bool StringListFromJava(const JavaRef& ref, RecordDecodeContext* context, std::string_view what,
                        std::vector<std::string>* out, std::string* err);

// The pairs of a map (any class DecodeMap accepts) whose keys and values are
// strings, in stream order; fails on a repeated key.
bool StringPairsFromJava(const JavaRef& ref, RecordDecodeContext* context, std::string_view what,
                         std::vector<std::pair<std::string, std::string>>* out, std::string* err);
// Fails with "<what>: repeated key <key>" when a key occurs twice.
bool CheckUniqueKeys(const std::vector<std::pair<std::string, std::string>>& entries,
                     std::string_view what, std::string* err);

// An ArrayList of copies of opaque values.
JavaRef OpaqueListToJava(const std::vector<JavaOpaque>& elements);
bool OpaqueListFromJava(const JavaRef& ref, RecordDecodeContext* context, std::string_view what,
                        std::vector<JavaOpaque>* out, std::string* err);

// A copy of the opaque value for writing (null stays null).
JavaRef OpaqueToJava(const JavaOpaque& value);

// Writes `content` as a whole stream / reads a stream of exactly one content,
// prefixing messages with `what` (the record's resource name).
bool EncodeRecordStream(const JavaRef& content, std::string_view what, std::string* out,
                        std::string* err);
bool DecodeRecordStream(std::string_view data, std::string_view what, JavaRef* content,
                        std::string* err);

// Prefixes *err with "<what>: " and returns false.
bool FailWithContext(std::string_view what, std::string* err);

// The elements of the one ArrayList a record stream holds; messages are
// prefixed with `what`.
bool DecodeRecordListElements(std::string_view data, std::string_view what,
                              std::vector<JavaRef>* elements, std::string* err);

// Writes `records` as a stream holding one ArrayList, an element each made by
// `to_java`.
template <typename Record, typename ToJava>
bool EncodeRecordListStream(const std::vector<Record>& records, ToJava to_java,
                            std::string_view what, std::string* out, std::string* err) {
  return EncodeRecordStream(ListToJava(records, to_java), what, out, err);
}

// Reads a stream holding one ArrayList, each element through `from_java`
// (ref, context, record, err), the whole charged to a budget of the stream's
// size. A failing element's message is prefixed with "<what> <noun> <n>"
// (n from 1), or with "<what>" alone when `element_noun` is empty. On failure
// *out holds the elements read before it.
template <typename Record, typename FromJava>
bool DecodeRecordListStream(std::string_view data, std::string_view what,
                            std::string_view element_noun, FromJava from_java,
                            std::vector<Record>* out, std::string* err) {
  std::vector<JavaRef> elements;
  if (!DecodeRecordListElements(data, what, &elements, err)) return false;
  RecordDecodeContext context(data.size());
  out->clear();
  for (size_t i = 0; i < elements.size(); ++i) {
    Record record;
    if (!context.Charge(kRecordElementCost, err) ||
        !from_java(elements[i], &context, &record, err)) {
      std::string where(what);
      if (!element_noun.empty()) {
        where += " " + std::string(element_noun) + " " + std::to_string(i + 1);
      }
      return FailWithContext(where, err);
    }
    out->push_back(std::move(record));
  }
  return true;
}

}  // namespace tarvenix

#endif  // ARCHIVE_JAVA_RECORD_SUPPORT_H_
