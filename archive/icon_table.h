#ifndef ARCHIVE_ICON_TABLE_H_
#define ARCHIVE_ICON_TABLE_H_

#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace tarvenix {

// Images of the graphical mode by id, as absolute paths inside the installer
// archive ("/resources/previous.png").
//
// Document: root element "icons" without namespace; children "icon" and
// "sysicon", each with the attributes "res" (the image path) and "id". An icon
// names an image of the installer's own widgets; a sysicon replaces one of the
// toolkit's standard symbols under its key (the message-box symbols are
// "OptionPane.questionIcon", "OptionPane.warningIcon",
// "OptionPane.informationIcon" and "OptionPane.errorIcon"). Other elements are
// ignored.
class IconTable {
 public:
  // Where the engine's own images lie in the archive: kBuiltInIconDir + file.
  static constexpr std::string_view kBuiltInIconDir = "/com/izforge/izpack/img/";

  // The engine's own table: kBuiltInIconIds, each id mapped to
  // kBuiltInIconDir + id + ".png"; no sysicons (absent keys keep the toolkit's
  // own symbols).
  static IconTable BuiltIn();
  static const std::vector<std::string_view>& BuiltInIconIds();

  // Says whether the archive holds an image at an absolute archive path.
  using ImageExists = std::function<bool(std::string_view archive_path)>;

  // Loads an icon document over this table: an entry replaces the entry of the
  // same id in its map, or adds it. An entry whose image `image_exists` denies,
  // or that lacks "id" or "res", is skipped with a line in *warnings (may be
  // null). Fails, leaving the table unchanged, on malformed XML or another root
  // element; `name` names the resource in the message.
  bool LoadOver(std::string_view bytes, std::string_view name, const ImageExists& image_exists,
                std::vector<std::string>* warnings, std::string* err);

  // The image path of an id, or null. Valid until the table is next changed.
  const std::string* FindIcon(std::string_view id) const;
  const std::string* FindSysIcon(std::string_view id) const;

  const std::map<std::string, std::string, std::less<>>& icons() const { return icons_; }
  const std::map<std::string, std::string, std::less<>>& sysicons() const { return sysicons_; }

 private:
  std::map<std::string, std::string, std::less<>> icons_;
  std::map<std::string, std::string, std::less<>> sysicons_;
};

}  // namespace tarvenix

#endif  // ARCHIVE_ICON_TABLE_H_
