/*
 * Converts panel records to and from Java serialization objects through two field tables, one for
 * the superclass and one for the panel itself. Each table supplies the field declarations of its
 * class descriptor and also drives writing and reading, so a field is described in one place.
 * Whole lists go through the shared list functions, which are given PanelToJava or PanelFromJava
 * to convert the single records. Superclass fields come before the panel's own in both directions.
 */
#include "archive/panel_record.h"

#include <utility>

#include "archive/object_stream_format.h"
#include "archive/record_field_table.h"

namespace tarvenix {
namespace {

// Indexed by the numeric value of ConfirmQuitType, so the order must follow the enum: kSilent is 2
// and "SILENT" stands at 2. A new constant needs an entry in both.
const std::vector<std::string_view>& ConfirmQuitTypeNames() {
  static const std::vector<std::string_view> names = {"DYNAMIC", "CONFIRM", "SILENT"};
  return names;
}

// The field of the superclass, which a stream carries and a reader reads first.
const RecordFieldTable<PanelRecord>& ConfigurationHandlerFields() {
  static const RecordFieldTable<PanelRecord> fields = {
      OpaqueField("configuration", "Ljava/util/Map;", &PanelRecord::configuration),
  };
  return fields;
}

// The order is the one Java serialization uses for default fields: primitives first, then objects,
// each group sorted by name. The type signatures go into the class descriptor too, so changing an
// order, a name or a signature changes the stream format.
const RecordFieldTable<PanelRecord>& PanelFields() {
  using R = PanelRecord;
  static const RecordFieldTable<PanelRecord> fields = {
      BoolField("displayHidden", &R::display_hidden),
      BoolField("readonly", &R::readonly),
      OpaqueField("affectedVariableNames", "Ljava/util/HashSet;", &R::affected_variable_names),
      StringField("className", &R::class_name),
      StringField("condition", &R::condition),
      EnumField("confirmQuitType", ConfirmQuitTypeClassDesc, ConfirmQuitTypeNames,
                &R::confirm_quit_type),
      StringField("displayHiddenCondition", &R::display_hidden_condition),
      OpaqueField("helps", "Ljava/util/ArrayList;", &R::helps),
      ConvertedField("osConstraints", "Ljava/util/ArrayList;", &R::os_constraints,
                     OsModelListToJava, OsModelListFromJava),
      StringField("panelId", &R::panel_id),
      OpaqueField("postValidationActions", "Ljava/util/List;", &R::post_validation_actions),
      OpaqueField("preActivationActions", "Ljava/util/List;", &R::pre_activation_actions),
      OpaqueField("preConstructionActions", "Ljava/util/List;", &R::pre_construction_actions),
      OpaqueField("preValidationActions", "Ljava/util/List;", &R::pre_validation_actions),
      StringField("readonlyCondition", &R::readonly_condition),
      OpaqueField("validatorConditionIds", "Ljava/util/HashMap;", &R::validator_condition_ids),
      OpaqueField("validatorConfiguration", "Ljava/util/HashMap;", &R::validator_configuration),
      OpaqueField("validators", "Ljava/util/ArrayList;", &R::validators),
  };
  return fields;
}

}  // namespace

const JavaClassDescPtr& ConfigurationHandlerClassDesc() {
  // Built on the first call and shared from then on, so panels refer to one descriptor and not to
  // equal copies.
  static const JavaClassDescPtr desc =
      MakeClassDesc(std::string(kConfigurationHandlerClassName), kConfigurationHandlerSerialVersion,
                    kScSerializable, ConfigurationHandlerFields().Declarations());
  return desc;
}

const JavaClassDescPtr& PanelClassDesc() {
  // Calling the superclass function here makes sure its descriptor exists first, whichever of the
  // two is asked for first.
  static const JavaClassDescPtr desc =
      MakeClassDesc(std::string(kPanelClassName), kPanelSerialVersion, kScSerializable,
                    PanelFields().Declarations(), ConfigurationHandlerClassDesc());
  return desc;
}

const JavaClassDescPtr& ConfirmQuitTypeClassDesc() {
  static const JavaClassDescPtr desc = MakeEnumClassDesc(std::string(kConfirmQuitTypeClassName));
  return desc;
}

std::string_view ConfirmQuitTypeName(ConfirmQuitType type) {
  // The argument must be one of the declared enumerators, since its value is the index: kConfirm
  // is 1 and gives "CONFIRM".
  return ConfirmQuitTypeNames()[static_cast<size_t>(type)];
}

JavaRef PanelToJava(const PanelRecord& panel) {
  JavaObjectBuilder builder(PanelClassDesc());
  // The superclass goes first, because a Java object's data is laid out from the topmost
  // serializable class down.
  ConfigurationHandlerFields().Write(panel, &builder);
  PanelFields().Write(panel, &builder);
  return builder.Build();
}

bool PanelFromJava(const JavaRef& ref, RecordDecodeContext* context, PanelRecord* out,
                   std::string* err) {
  const JavaObject* object = ExpectJavaObject(ref, *PanelClassDesc(), "Panel", err);
  if (object == nullptr) return false;
  JavaFieldReader f(*object, context);
  // Filled aside, so a field that fails halfway leaves `*out` untouched.
  PanelRecord panel;
  // Reading stops at the first table that fails, so `err` keeps the text of that failure.
  if (!ConfigurationHandlerFields().Read(f, &panel, err) || !PanelFields().Read(f, &panel, err)) {
    return false;
  }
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
