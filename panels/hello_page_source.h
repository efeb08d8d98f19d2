#ifndef PANELS_HELLO_PAGE_SOURCE_H_
#define PANELS_HELLO_PAGE_SOURCE_H_

#include <optional>
#include <string>

#include "archive/panel_record.h"
#include "framework/base/logger.h"
#include "framework/unpack/install_data.h"

namespace tarvenix {

// Which resource the graphical welcome page shows, and its text at each
// showing. The page starts out as "QXHTMLHelloPanel.info"; at each showing,
// when the panel has an id, "QXHTMLHelloPanel.<id>" is tried and, once it
// could be read, stays the page. A failed try is logged as an error passed
// over.
class HelloPageSource {
 public:
  explicit HelloPageSource(const PanelRecord& panel);

  // Chooses the page as above and reads it again from the archive: UTF-8
  // (malformed bytes become U+FFFD), installer variables replaced with their
  // current values. Nothing, with *err naming the resource and what is wrong,
  // when it cannot be found or read.
  std::optional<std::string> Load(const InstallData& data, Logger& logger, std::string* err);

  const std::string& resource_name() const { return resource_name_; }

 private:
  std::optional<std::string> panel_id_;
  std::string resource_name_;
};

}  // namespace tarvenix

#endif  // PANELS_HELLO_PAGE_SOURCE_H_
