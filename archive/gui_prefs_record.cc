/*
 * Encodes and decodes the GUIPrefs resource, a Java object stream with one object in it. Encoding
 * checks the modifier pairs first, because the conversion called from the field table returns only
 * a JavaRef and cannot report an error. Decoding goes from bytes to object to field table, filling
 * a local record that reaches the caller only on success.
 */
#include "archive/gui_prefs_record.h"

#include <algorithm>
#include <utility>

#include "archive/java_modified_utf8.h"
#include "archive/object_stream_format.h"
#include "archive/record_field_table.h"

namespace tarvenix {

namespace {

using StringPairs = std::vector<std::pair<std::string, std::string>>;

// Fails on what the written TreeMap cannot hold: a repeated key, or one that
// is not valid UTF-8 and so has no place in the map's order.
bool CheckModifier(const StringPairs& modifier, const std::string& what, std::string* err) {
  if (!CheckUniqueKeys(modifier, what + " modifier", err)) return false;
  // Only the success of the conversion matters here; ModifierToJava converts the keys again for
  // sorting.
  std::u16string key;
  for (const auto& entry : modifier) {
    if (!Utf8ToUtf16(entry.first, &key)) {
      *err = what + ": modifier key is not valid UTF-8";
      return false;
    }
  }
  return true;
}

// A TreeMap of strings iterates in String.compareTo order: by UTF-16 units.
// REQUIRES: CheckModifier accepted `modifier`.
JavaRef ModifierToJava(const StringPairs& modifier) {
  std::vector<std::pair<std::u16string, const std::pair<std::string, std::string>*>> sorted;
  for (const auto& entry : modifier) {
    std::u16string key;
    // The result can be ignored because CheckModifier has already converted this same key
    // successfully.
    Utf8ToUtf16(entry.first, &key);
    // The pointer refers into `modifier`, which stays unchanged for the whole call, so the pairs
    // need no copy.
    sorted.emplace_back(std::move(key), &entry);
  }
  // Sorting the UTF-8 bytes would give another order outside the basic plane: U+FF5E sorts before
  // U+1F600 as UTF-8 (EF before F0), but after it as UTF-16 (FF5E against the surrogate D83D).
  // Keys are unique by now, so there are no ties.
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  JavaEntries entries;
  for (const auto& [key, entry] : sorted) {
    entries.emplace_back(MakeJavaString(entry->first), MakeJavaString(entry->second));
  }
  return MakeTreeMap(std::move(entries));
}

const RecordFieldTable<GuiPrefsRecord>& GuiPrefsFields() {
  using R = GuiPrefsRecord;
  // Keep the header's stream order: primitives by name, then object fields by name.
  static const RecordFieldTable<GuiPrefsRecord> fields = {
      IntField("height", &R::height),
      BoolField("resizable", &R::resizable),
      IntField("width", &R::width),
      OpaqueField("lookAndFeelMapping", "Ljava/util/TreeMap;", &R::look_and_feel_mapping),
      ConvertedField("modifier", "Ljava/util/TreeMap;", &R::modifier, ModifierToJava,
                     StringPairsFromJava),
  };
  return fields;
}

}  // namespace

const JavaClassDescPtr& GuiPrefsClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(std::string(kGuiPrefsClassName), kGuiPrefsSerialVersion, kScSerializable,
                    GuiPrefsFields().Declarations());
  return desc;
}

bool EncodeGuiPrefs(const GuiPrefsRecord& prefs, std::string* out, std::string* err) {
  const std::string what(kGuiPrefsResourceName);
  // This has to come before the table's Write, which calls ModifierToJava and relies on its
  // precondition.
  if (!CheckModifier(prefs.modifier, what, err)) return false;
  JavaObjectBuilder builder(GuiPrefsClassDesc());
  GuiPrefsFields().Write(prefs, &builder);
  return EncodeRecordStream(builder.Build(), what, out, err);
}

bool DecodeGuiPrefs(std::string_view data, GuiPrefsRecord* out, std::string* err) {
  const std::string what(kGuiPrefsResourceName);
  JavaRef content;
  if (!DecodeRecordStream(data, what, &content, err)) return false;
  const JavaObject* object = ExpectJavaObject(content, *GuiPrefsClassDesc(), what, err);
  if (object == nullptr) return false;
  RecordDecodeContext context(data.size());
  GuiPrefsRecord prefs;
  if (!GuiPrefsFields().Read(JavaFieldReader(*object, &context), &prefs, err)) {
    // ExpectJavaObject was handed the resource name above, but the table's Read was not, so the
    // context is added here.
    return FailWithContext(what, err);
  }
  *out = std::move(prefs);
  return true;
}

}  // namespace tarvenix
