#ifndef ARCHIVE_PANEL_RECORD_H_
#define ARCHIVE_PANEL_RECORD_H_

// The wizard's panel list, resource "panelsOrder": a java.util.ArrayList of
//
//   com.izforge.izpack.api.handler.DefaultConfigurationHandler
//       serial 2814753202801899378  flags 0x02
//       L configuration (java.util.Map)
//   com.izforge.izpack.api.data.Panel  extends the previous
//       serial 8886445274940938809  flags 0x02; fields in stream order:
//       Z displayHidden, Z readonly,
//       L affectedVariableNames (HashSet), L className (String),
//       L condition (String), L confirmQuitType (Panel$ConfirmQuitType),
//       L displayHiddenCondition (String), L helps (ArrayList),
//       L osConstraints (ArrayList of OsModel), L panelId (String),
//       L postValidationActions, L preActivationActions,
//       L preConstructionActions, L preValidationActions (java.util.List),
//       L readonlyCondition (String), L validatorConditionIds (HashMap),
//       L validatorConfiguration (HashMap), L validators (ArrayList)
//   com.izforge.izpack.api.data.Panel$ConfirmQuitType  enum, serial 0,
//       flags 0x12: DYNAMIC, CONFIRM, SILENT
//
// Later panels refer to the first one's class descriptors and to a repeated
// enum constant by handle.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "archive/collections.h"
#include "archive/java_object.h"
#include "archive/java_record_support.h"
#include "archive/os_model_record.h"

namespace tarvenix {

inline constexpr std::string_view kPanelsOrderResourceName = "panelsOrder";
inline constexpr std::string_view kConfigurationHandlerClassName =
    "com.izforge.izpack.api.handler.DefaultConfigurationHandler";
inline constexpr int64_t kConfigurationHandlerSerialVersion = 2814753202801899378;
inline constexpr std::string_view kPanelClassName = "com.izforge.izpack.api.data.Panel";
inline constexpr int64_t kPanelSerialVersion = 8886445274940938809;
inline constexpr std::string_view kConfirmQuitTypeClassName =
    "com.izforge.izpack.api.data.Panel$ConfirmQuitType";

enum class ConfirmQuitType { kDynamic, kConfirm, kSilent };

struct PanelRecord {
  JavaOpaque configuration;  // of DefaultConfigurationHandler; a map or null
  bool display_hidden = false;
  bool readonly = false;
  JavaOpaque affected_variable_names{MakeHashSet({})};
  std::optional<std::string> class_name;
  std::optional<std::string> condition;
  ConfirmQuitType confirm_quit_type = ConfirmQuitType::kDynamic;
  std::optional<std::string> display_hidden_condition;
  JavaOpaque helps{MakeArrayList({})};
  std::vector<OsModelRecord> os_constraints;
  std::optional<std::string> panel_id;
  JavaOpaque post_validation_actions;
  JavaOpaque pre_activation_actions;
  JavaOpaque pre_construction_actions;
  JavaOpaque pre_validation_actions;
  std::optional<std::string> readonly_condition;
  JavaOpaque validator_condition_ids{MakeHashMap({})};
  JavaOpaque validator_configuration{MakeHashMap({})};
  JavaOpaque validators{MakeArrayList({})};

  bool operator==(const PanelRecord&) const = default;
};

const JavaClassDescPtr& ConfigurationHandlerClassDesc();
const JavaClassDescPtr& PanelClassDesc();
const JavaClassDescPtr& ConfirmQuitTypeClassDesc();
// "DYNAMIC", "CONFIRM", "SILENT".
std::string_view ConfirmQuitTypeName(ConfirmQuitType type);

bool EncodePanels(const std::vector<PanelRecord>& panels, std::string* out, std::string* err);
bool DecodePanels(std::string_view data, std::vector<PanelRecord>* out, std::string* err);

JavaRef PanelToJava(const PanelRecord& panel);
bool PanelFromJava(const JavaRef& ref, RecordDecodeContext* context, PanelRecord* out,
                   std::string* err);

}  // namespace tarvenix

#endif  // ARCHIVE_PANEL_RECORD_H_
