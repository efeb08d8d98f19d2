#include "archive/panel_record.h"

#include <utility>

#include "archive/object_stream_format.h"

namespace tarvenix {
namespace {

const std::vector<std::string_view>& ConfirmQuitTypeNames() {
  static const std::vector<std::string_view> names = {"DYNAMIC", "CONFIRM", "SILENT"};
  return names;
}

}  // namespace

const JavaClassDescPtr& ConfigurationHandlerClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc(std::string(kConfigurationHandlerClassName), kConfigurationHandlerSerialVersion,
                    kScSerializable, {ObjectField("configuration", "Ljava/util/Map;")});
  return desc;
}

const JavaClassDescPtr& PanelClassDesc() {
  static const JavaClassDescPtr desc = MakeClassDesc(
      std::string(kPanelClassName), kPanelSerialVersion, kScSerializable,
      {PrimitiveField('Z', "displayHidden"), PrimitiveField('Z', "readonly"),
       ObjectField("affectedVariableNames", "Ljava/util/HashSet;"),
       ObjectField("className", "Ljava/lang/String;"),
       ObjectField("condition", "Ljava/lang/String;"),
       ObjectField("confirmQuitType", "Lcom/izforge/izpack/api/data/Panel$ConfirmQuitType;"),
       ObjectField("displayHiddenCondition", "Ljava/lang/String;"),
       ObjectField("helps", "Ljava/util/ArrayList;"),
       ObjectField("osConstraints", "Ljava/util/ArrayList;"),
       ObjectField("panelId", "Ljava/lang/String;"),
       ObjectField("postValidationActions", "Ljava/util/List;"),
       ObjectField("preActivationActions", "Ljava/util/List;"),
       ObjectField("preConstructionActions", "Ljava/util/List;"),
       ObjectField("preValidationActions", "Ljava/util/List;"),
       ObjectField("readonlyCondition", "Ljava/lang/String;"),
       ObjectField("validatorConditionIds", "Ljava/util/HashMap;"),
       ObjectField("validatorConfiguration", "Ljava/util/HashMap;"),
       ObjectField("validators", "Ljava/util/ArrayList;")},
      ConfigurationHandlerClassDesc());
  return desc;
}

const JavaClassDescPtr& ConfirmQuitTypeClassDesc() {
  static const JavaClassDescPtr desc = MakeEnumClassDesc(std::string(kConfirmQuitTypeClassName));
  return desc;
}

std::string_view ConfirmQuitTypeName(ConfirmQuitType type) {
  return ConfirmQuitTypeNames()[static_cast<size_t>(type)];
}

JavaRef PanelToJava(const PanelRecord& panel) {
  return JavaObjectBuilder(PanelClassDesc())
      .SetRef("configuration", OpaqueToJava(panel.configuration))
      .SetBool("displayHidden", panel.display_hidden)
      .SetBool("readonly", panel.readonly)
      .SetRef("affectedVariableNames", OpaqueToJava(panel.affected_variable_names))
      .SetString("className", panel.class_name)
      .SetString("condition", panel.condition)
      .SetRef("confirmQuitType",
              MakeJavaEnum(ConfirmQuitTypeClassDesc(),
                           std::string(ConfirmQuitTypeName(panel.confirm_quit_type))))
      .SetString("displayHiddenCondition", panel.display_hidden_condition)
      .SetRef("helps", OpaqueToJava(panel.helps))
      .SetRef("osConstraints", OsModelListToJava(panel.os_constraints))
      .SetString("panelId", panel.panel_id)
      .SetRef("postValidationActions", OpaqueToJava(panel.post_validation_actions))
      .SetRef("preActivationActions", OpaqueToJava(panel.pre_activation_actions))
      .SetRef("preConstructionActions", OpaqueToJava(panel.pre_construction_actions))
      .SetRef("preValidationActions", OpaqueToJava(panel.pre_validation_actions))
      .SetString("readonlyCondition", panel.readonly_condition)
      .SetRef("validatorConditionIds", OpaqueToJava(panel.validator_condition_ids))
      .SetRef("validatorConfiguration", OpaqueToJava(panel.validator_configuration))
      .SetRef("validators", OpaqueToJava(panel.validators))
      .Build();
}

bool PanelFromJava(const JavaRef& ref, RecordDecodeContext* context, PanelRecord* out,
                   std::string* err) {
  const JavaObject* object = ExpectJavaObject(ref, *PanelClassDesc(), "Panel", err);
  if (object == nullptr) return false;
  JavaFieldReader f(*object, context);
  PanelRecord panel;
  size_t quit_type = 0;
  JavaRef os_constraints;
  bool ok = f.Opaque("configuration", &panel.configuration, err) &&
            f.Bool("displayHidden", &panel.display_hidden, err) &&
            f.Bool("readonly", &panel.readonly, err) &&
            f.Opaque("affectedVariableNames", &panel.affected_variable_names, err) &&
            f.String("className", &panel.class_name, err) &&
            f.String("condition", &panel.condition, err) &&
            f.EnumIndex("confirmQuitType", kConfirmQuitTypeClassName, ConfirmQuitTypeNames(),
                        &quit_type, err) &&
            f.String("displayHiddenCondition", &panel.display_hidden_condition, err) &&
            f.Opaque("helps", &panel.helps, err) && f.Ref("osConstraints", &os_constraints, err) &&
            OsModelListFromJava(os_constraints, context, f.Where("osConstraints"),
                                &panel.os_constraints, err) &&
            f.String("panelId", &panel.panel_id, err) &&
            f.Opaque("postValidationActions", &panel.post_validation_actions, err) &&
            f.Opaque("preActivationActions", &panel.pre_activation_actions, err) &&
            f.Opaque("preConstructionActions", &panel.pre_construction_actions, err) &&
            f.Opaque("preValidationActions", &panel.pre_validation_actions, err) &&
            f.String("readonlyCondition", &panel.readonly_condition, err) &&
            f.Opaque("validatorConditionIds", &panel.validator_condition_ids, err) &&
            f.Opaque("validatorConfiguration", &panel.validator_configuration, err) &&
            f.Opaque("validators", &panel.validators, err);
  if (!ok) return false;
  panel.confirm_quit_type = static_cast<ConfirmQuitType>(quit_type);
  *out = std::move(panel);
  return true;
}

bool EncodePanels(const std::vector<PanelRecord>& panels, std::string* out, std::string* err) {
  return EncodeRecordListStream(panels, PanelToJava, kPanelsOrderResourceName, out, err);
}

bool DecodePanels(std::string_view data, std::vector<PanelRecord>* out, std::string* err) {
  return DecodeRecordListStream(data, kPanelsOrderResourceName, "panel", PanelFromJava, out, err);
}

}  // namespace tarvenix
