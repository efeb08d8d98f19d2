#ifndef FRAMEWORK_BASE_UI_STYLE_H_
#define FRAMEWORK_BASE_UI_STYLE_H_

#include <string>
#include <utility>
#include <vector>

namespace tarvenix {

// The look of the graphical installer's widgets, as the maker's start-up code
// chooses it: the platform's own style, except that a GTK-imitating one is
// replaced by the toolkit's cross-platform style, with an installed style
// named "Nimbus" as fallback. The graphical mode maps these to its toolkit's
// schemes; console and unattended runs have nothing to style and use
// NoUiStyle.
class UiStyle {
 public:
  virtual ~UiStyle() = default;
  // Identifier of the platform's own style.
  virtual std::string SystemStyle() const = 0;
  // Identifier of the toolkit's cross-platform style.
  virtual std::string CrossPlatformStyle() const = 0;
  // The installed styles as (name, identifier) pairs.
  virtual std::vector<std::pair<std::string, std::string>> InstalledStyles() const = 0;
  // Applies a style by identifier; false with *err when it cannot be applied.
  virtual bool Apply(const std::string& identifier, std::string* err) = 0;
};

// No widgets: every style applies trivially and none is installed.
class NoUiStyle : public UiStyle {
 public:
  std::string SystemStyle() const override { return "none"; }
  std::string CrossPlatformStyle() const override { return "none"; }
  std::vector<std::pair<std::string, std::string>> InstalledStyles() const override { return {}; }
  bool Apply(const std::string& /*identifier*/, std::string* /*err*/) override { return true; }
};

}  // namespace tarvenix

#endif  // FRAMEWORK_BASE_UI_STYLE_H_
