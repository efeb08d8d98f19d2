#include "panels/console_text_page.h"

#include <optional>

#include "archive/panel_messages.h"
#include "framework/console/console_questions.h"

namespace tarvenix {

std::string ConsoleRule(int width) {
  if (width < 1) width = 80;
  std::string rule;
  rule.reserve(static_cast<size_t>(width) * 3);
  for (int i = 0; i < width; ++i) rule += "\u2500";
  return rule;
}

std::string PanelHeadline(const InstallData& data, const PanelRecord& panel) {
  const std::string panel_class = panel.class_name.value_or("");
  PanelIdentity identity{{PanelTypeName::FromFullName(panel_class)}, panel.panel_id.value_or("")};
  const Variables& vars = data.variables;
  std::optional<std::string> headline = FindPanelHeadline(
      data.messages, identity, [&vars](std::string_view name) { return vars.Get(name); });
  return headline ? *headline : panel_class + ".headline";
}

void PrintPageHeading(Console& console, const std::string& headline) {
  const std::string rule = ConsoleRule(console.Width());
  console.Println("");
  console.Println(rule);
  console.Println(headline);
  console.Println(rule);
  console.Println("");
}

TextPageChoice AskTextPageChoice(Console& console, const std::string& prompt) {
  std::optional<int> answer = AskNumberedChoice(console, prompt, 1, 3);
  if (!answer || *answer == 2) return TextPageChoice::kStop;
  return *answer == 1 ? TextPageChoice::kGoOn : TextPageChoice::kRedisplay;
}

}  // namespace tarvenix
