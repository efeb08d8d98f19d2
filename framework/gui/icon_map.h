#ifndef FRAMEWORK_GUI_ICON_MAP_H_
#define FRAMEWORK_GUI_ICON_MAP_H_

#include <map>
#include <string>

#include <gdk-pixbuf/gdk-pixbuf.h>

#include "archive/icon_table.h"
#include "archive/resources.h"
#include "framework/base/logger.h"
#include "framework/gui/gobject_ptr.h"

namespace tarvenix {

// The images of the frame, its dialogs and its pages by id: the engine's own
// icon table with the installer's "customicons.xml" loaded over it, each image
// read from the archive when first asked for. UI thread only.
class IconMap {
 public:
  // A missing or unreadable icon table is logged; the built-in one stays.
  // `resources` and `logger` must outlive the map.
  IconMap(const Resources& resources, Logger& logger);

  // The image of an icon id, or null when the table has none or it cannot be
  // decoded (logged once). Valid as long as the map.
  GdkPixbuf* Icon(const std::string& id) { return Image(table_.FindIcon(id)); }
  // A message-box symbol ("OptionPane.questionIcon"...), or null: the
  // toolkit's own then.
  GdkPixbuf* SysIcon(const std::string& key) { return Image(table_.FindSysIcon(key)); }
  // Any image of the archive by resource name ("Installer.image").
  GdkPixbuf* Resource(const std::string& name);

 private:
  GdkPixbuf* Image(const std::string* archive_path);

  const Resources& resources_;
  Logger& logger_;
  IconTable table_;
  std::map<std::string, GObjectPtr<GdkPixbuf>> cache_;  // null: tried and failed
};

// Decodes PNG or GIF bytes; null with *err when they are not an image.
GObjectPtr<GdkPixbuf> DecodeImage(const std::string& bytes, std::string* err);

}  // namespace tarvenix

#endif  // FRAMEWORK_GUI_ICON_MAP_H_
