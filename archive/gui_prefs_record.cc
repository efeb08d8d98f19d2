#include "archive/gui_prefs_record.h"

#include <algorithm>
#include <utility>

#include "archive/java_modified_utf8.h"
#include "archive/object_stream_format.h"

namespace tarvenix {

const JavaClassDescPtr& GuiPrefsClassDesc() {
  static const JavaClassDescPtr desc = MakeClassDesc(
      std::string(kGuiPrefsClassName), kGuiPrefsSerialVersion, kScSerializable,
      {PrimitiveField('I', "height"), PrimitiveField('Z', "resizable"),
       PrimitiveField('I', "width"), ObjectField("lookAndFeelMapping", "Ljava/util/TreeMap;"),
       ObjectField("modifier", "Ljava/util/TreeMap;")});
  return desc;
}

bool EncodeGuiPrefs(const GuiPrefsRecord& prefs, std::string* out, std::string* err) {
  const std::string what(kGuiPrefsResourceName);
  if (!CheckUniqueKeys(prefs.modifier, what + " modifier", err)) return false;
  // A TreeMap of strings iterates in String.compareTo order: by UTF-16 units.
  std::vector<std::pair<std::u16string, const std::pair<std::string, std::string>*>> sorted;
  for (const auto& entry : prefs.modifier) {
    std::u16string key;
    if (!Utf8ToUtf16(entry.first, &key)) {
      *err = what + ": modifier key is not valid UTF-8";
      return false;
    }
    sorted.emplace_back(std::move(key), &entry);
  }
  std::sort(sorted.begin(), sorted.end(),
            [](const auto& a, const auto& b) { return a.first < b.first; });
  JavaEntries modifier;
  for (const auto& [key, entry] : sorted) {
    modifier.emplace_back(MakeJavaString(entry->first), MakeJavaString(entry->second));
  }
  JavaRef object = JavaObjectBuilder(GuiPrefsClassDesc())
                       .SetInt("height", prefs.height)
                       .SetBool("resizable", prefs.resizable)
                       .SetInt("width", prefs.width)
                       .SetRef("lookAndFeelMapping", OpaqueToJava(prefs.look_and_feel_mapping))
                       .SetRef("modifier", MakeTreeMap(std::move(modifier)))
                       .Build();
  return EncodeRecordStream(object, what, out, err);
}

bool DecodeGuiPrefs(std::string_view data, GuiPrefsRecord* out, std::string* err) {
  const std::string what(kGuiPrefsResourceName);
  JavaRef content;
  if (!DecodeRecordStream(data, what, &content, err)) return false;
  const JavaObject* object = ExpectJavaObject(content, *GuiPrefsClassDesc(), what, err);
  if (object == nullptr) return false;
  RecordDecodeContext context(data.size());
  JavaFieldReader f(*object, &context);
  GuiPrefsRecord prefs;
  JavaRef modifier;
  bool ok = f.Int("height", &prefs.height, err) && f.Bool("resizable", &prefs.resizable, err) &&
            f.Int("width", &prefs.width, err) &&
            f.Opaque("lookAndFeelMapping", &prefs.look_and_feel_mapping, err) &&
            f.Ref("modifier", &modifier, err) &&
            StringPairsFromJava(modifier, &context, f.Where("modifier"), &prefs.modifier, err);
  if (!ok) return FailWithContext(what, err);
  *out = std::move(prefs);
  return true;
}

}  // namespace tarvenix
