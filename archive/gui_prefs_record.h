#ifndef ARCHIVE_GUI_PREFS_RECORD_H_
#define ARCHIVE_GUI_PREFS_RECORD_H_

// Display preferences of the graphical wizard, resource "GUIPrefs":
//
//   com.izforge.izpack.api.data.GUIPrefs  serial -9081878949718963824
//   flags 0x02; fields in stream order: I height, Z resizable, I width,
//   L lookAndFeelMapping (TreeMap), L modifier (TreeMap of strings)

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/collections.h"
#include "archive/java_object.h"
#include "archive/java_record_support.h"

namespace tarvenix {

inline constexpr std::string_view kGuiPrefsResourceName = "GUIPrefs";
inline constexpr std::string_view kGuiPrefsClassName = "com.izforge.izpack.api.data.GUIPrefs";
inline constexpr int64_t kGuiPrefsSerialVersion = -9081878949718963824;

struct GuiPrefsRecord {
  int32_t height = 0;
  bool resizable = false;
  int32_t width = 0;
  JavaOpaque look_and_feel_mapping{MakeTreeMap({})};
  // Written in key order whatever the order here; decoded in stream order.
  std::vector<std::pair<std::string, std::string>> modifier;

  bool operator==(const GuiPrefsRecord&) const = default;
};

const JavaClassDescPtr& GuiPrefsClassDesc();

// Fails on a repeated modifier key.
bool EncodeGuiPrefs(const GuiPrefsRecord& prefs, std::string* out, std::string* err);
bool DecodeGuiPrefs(std::string_view data, GuiPrefsRecord* out, std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_GUI_PREFS_RECORD_H_
