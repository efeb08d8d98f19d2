/*
 * Implements the in-memory model of serialized Java objects: class descriptors linked to their
 * superclasses, nodes that hold a string, an enum constant or an object, and the operations on
 * whole graphs. An object's class_data runs from the topmost class down, in the order ClassChain
 * gives, while super pointers lead from the most derived class up, so lookups must convert between
 * the two. JavaObjectBuilder fills that layout with defaults, lets callers replace values and add
 * annotations, and gives up the object in Build. Comparing and cloning recurse through references
 * and remember the nodes they have met.
 */
#include "archive/java_object.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <set>
#include <utility>

#include "archive/java_modified_utf8.h"
#include "archive/object_stream_format.h"

namespace tarvenix {
namespace {

// Ends the process, since a wrong call to the builder is a programming error and not bad input.
// Being noreturn, it also lets Set and DataFor end without a return value.
[[noreturn]] void Misuse(const std::string& message) {
  std::fprintf(stderr, "JavaObjectBuilder: %s\n", message.c_str());
  std::abort();
}

// Java sorts field names with String.compareTo, that is by UTF-16 units.
bool Utf16Less(const std::string& a, const std::string& b) {
  // Differs from byte order beyond U+FFFF: U+1D11E starts with unit D834 and sorts before U+FF5E,
  // though its first UTF-8 byte, F0, is greater than EF. Names that don't decode are compared by
  // bytes.
  std::u16string ua, ub;
  if (!Utf8ToUtf16(a, &ua) || !Utf8ToUtf16(b, &ub)) return a < b;
  return ua < ub;
}

}  // namespace

bool JavaClassDesc::HasWriteMethod() const { return (flags & kScWriteMethod) != 0; }
bool JavaClassDesc::IsEnum() const { return (flags & kScEnum) != 0; }

// Looks at the fields of this class alone, not its superclasses; -1 means not found.
int JavaClassDesc::FindField(std::string_view field_name) const {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (fields[i].name == field_name) return static_cast<int>(i);
  }
  return -1;
}

JavaClassDescPtr MakeClassDesc(std::string name, int64_t serial_version, uint8_t flags,
                               std::vector<JavaField> fields, JavaClassDescPtr super) {
  // Java's serialization puts primitive fields before references and sorts each group by name:
  // name (L), size (I), id (J) become id, size, name. Values are stored by position, so callers
  // have to rely on this order and not on the one they passed in.
  std::stable_sort(fields.begin(), fields.end(), [](const JavaField& a, const JavaField& b) {
    if (a.IsPrimitive() != b.IsPrimitive()) return a.IsPrimitive();
    return Utf16Less(a.name, b.name);
  });
  auto desc = std::make_shared<JavaClassDesc>();
  desc->name = std::move(name);
  desc->serial_version = serial_version;
  desc->flags = flags;
  desc->fields = std::move(fields);
  desc->super = std::move(super);
  return desc;
}

// Built once and shared by the enum descriptors made below, so comparisons of them can stop at
// this common superclass.
const JavaClassDescPtr& JavaLangEnumClassDesc() {
  static const JavaClassDescPtr desc =
      MakeClassDesc("java.lang.Enum", 0, kScSerializable | kScEnum, {});
  return desc;
}

JavaClassDescPtr MakeEnumClassDesc(std::string name) {
  return MakeClassDesc(std::move(name), 0, kScSerializable | kScEnum, {}, JavaLangEnumClassDesc());
}

JavaField PrimitiveField(char type_code, std::string name) {
  return JavaField{type_code, std::move(name), ""};
}

// The code follows from the signature: "[B" gives '[', and anything else, an empty signature
// included, gives 'L'.
JavaField ObjectField(std::string name, std::string type_signature) {
  char code = !type_signature.empty() && type_signature[0] == '[' ? '[' : 'L';
  return JavaField{code, std::move(name), std::move(type_signature)};
}

// Topmost class first, desc itself last. The pointers don't own anything and are valid just as
// long as desc lives.
std::vector<const JavaClassDesc*> ClassChain(const JavaClassDesc& desc) {
  std::vector<const JavaClassDesc*> chain;
  for (const JavaClassDesc* d = &desc; d != nullptr; d = d->super.get()) chain.push_back(d);
  std::reverse(chain.begin(), chain.end());
  return chain;
}

// Compares name, version, flags and fields, level by level up the superclasses.
bool SameClassDesc(const JavaClassDesc& a, const JavaClassDesc& b) {
  const JavaClassDesc* x = &a;
  const JavaClassDesc* y = &b;
  while (x != nullptr && y != nullptr) {
    // From a shared descriptor upwards the two chains are identical, so the rest needs no
    // comparison.
    if (x == y) return true;
    if (x->name != y->name || x->serial_version != y->serial_version || x->flags != y->flags ||
        x->fields != y->fields) {
      return false;
    }
    x = x->super.get();
    y = y->super.get();
  }
  // True when both chains ended together; if one is longer, one pointer is still set and the
  // result is false.
  return x == y;
}

// Looser than SameClassDesc: flags and fields may differ as long as names and versions match at
// each level.
bool SameClassHierarchy(const JavaClassDesc& a, const JavaClassDesc& b) {
  const JavaClassDesc* x = &a;
  const JavaClassDesc* y = &b;
  for (; x != nullptr && y != nullptr; x = x->super.get(), y = y->super.get()) {
    if (x == y) return true;
    if (x->name != y->name || x->serial_version != y->serial_version) return false;
  }
  return x == y;
}

// The exact type of each zero selects the variant alternative, which ValueMatchesType later
// checks. Reference and array codes, and unknown ones, give a null reference.
JavaValue DefaultJavaValue(char type_code) {
  switch (type_code) {
    case 'Z':
      return false;
    case 'B':
      return int8_t{0};
    case 'C':
      return char16_t{0};
    case 'S':
      return int16_t{0};
    case 'I':
      return int32_t{0};
    case 'J':
      return int64_t{0};
    case 'F':
      return 0.0f;
    case 'D':
      return 0.0;
    default:
      return JavaRef();
  }
}

// No conversion is considered: an int32_t doesn't match 'J'. An unknown code matches nothing, not
// even the null that DefaultJavaValue gives for it.
bool ValueMatchesType(const JavaValue& value, char type_code) {
  switch (type_code) {
    case 'Z':
      return std::holds_alternative<bool>(value);
    case 'B':
      return std::holds_alternative<int8_t>(value);
    case 'C':
      return std::holds_alternative<char16_t>(value);
    case 'S':
      return std::holds_alternative<int16_t>(value);
    case 'I':
      return std::holds_alternative<int32_t>(value);
    case 'J':
      return std::holds_alternative<int64_t>(value);
    case 'F':
      return std::holds_alternative<float>(value);
    case 'D':
      return std::holds_alternative<double>(value);
    case 'L':
    case '[':
      return std::holds_alternative<JavaRef>(value);
    default:
      return false;
  }
}

const JavaValue* JavaObject::FindField(std::string_view field_name) const {
  // Walks from the most derived class up; class_data runs the other way.
  size_t depth = 0;
  for (const JavaClassDesc* d = desc.get(); d != nullptr; d = d->super.get()) ++depth;
  // With three classes, index is 2 for the most derived class and 0 for the topmost.
  size_t index = depth;
  for (const JavaClassDesc* d = desc.get(); d != nullptr; d = d->super.get()) {
    --index;
    int field = d->FindField(field_name);
    // Where a subclass repeats a field name, its own field wins. If the data for a match is
    // absent, the search goes on in the superclasses.
    if (field >= 0 && index < class_data.size() &&
        static_cast<size_t>(field) < class_data[index].values.size()) {
      return &class_data[index].values[field];
    }
  }
  return nullptr;
}

const JavaClassData* JavaObject::DataOf(std::string_view class_name) const {
  size_t depth = 0;
  for (const JavaClassDesc* d = desc.get(); d != nullptr; d = d->super.get()) ++depth;
  size_t index = depth;
  for (const JavaClassDesc* d = desc.get(); d != nullptr; d = d->super.get()) {
    --index;
    // Unlike in FindField, the first class with this name settles the result, which is null if the
    // object holds no data for it.
    if (d->name == class_name) return index < class_data.size() ? &class_data[index] : nullptr;
  }
  return nullptr;
}

// Makes a new node for each call, so equal strings are still separate nodes.
JavaRef MakeJavaString(std::string utf8) {
  return std::make_shared<JavaNode>(JavaNode{std::move(utf8)});
}

JavaRef MakeNullableJavaString(const std::optional<std::string>& utf8) {
  return utf8 ? MakeJavaString(*utf8) : JavaRef();
}

JavaRef MakeJavaEnum(JavaClassDescPtr desc, std::string name) {
  if (!desc || !desc->IsEnum()) Misuse("enum constant of a class that is not an enum");
  return std::make_shared<JavaNode>(JavaNode{JavaEnumConstant{std::move(desc), std::move(name)}});
}

// The last line relies on the order of the tests: once null, strings and enum constants are ruled
// out, the node must be an object.
std::string JavaTypeName(const JavaRef& ref) {
  if (!ref) return "null";
  if (ref->AsString()) return "java.lang.String";
  if (const JavaEnumConstant* e = ref->AsEnum()) return e->desc->name;
  return ref->AsObject()->desc->name;
}

// Creates one class_data entry for each class in the chain and one default for each field. This
// gives the rule that Set and DataFor rely on: the same index serves chain_, class_data, fields
// and values.
JavaObjectBuilder::JavaObjectBuilder(JavaClassDescPtr desc) {
  if (!desc || desc->IsEnum()) Misuse("object of an enum class");
  object_.desc = std::move(desc);
  chain_ = ClassChain(*object_.desc);
  for (const JavaClassDesc* d : chain_) {
    JavaClassData data;
    for (const JavaField& f : d->fields) data.values.push_back(DefaultJavaValue(f.type_code));
    object_.class_data.push_back(std::move(data));
  }
}

// Aborts if no class in the chain has the field or if the value has another type; for a reference,
// the class of the target isn't checked.
JavaObjectBuilder& JavaObjectBuilder::Set(std::string_view name, JavaValue value) {
  // Goes from the most derived class to the topmost, as FindField does. Decrementing inside the
  // condition lets i reach 0 without the unsigned value wrapping round in the body.
  for (size_t i = chain_.size(); i-- > 0;) {
    int index = chain_[i]->FindField(name);
    if (index < 0) continue;
    const JavaField& field = chain_[i]->fields[index];
    if (!ValueMatchesType(value, field.type_code)) {
      Misuse("value of the wrong type for " + object_.desc->name + "." + std::string(name));
    }
    object_.class_data[i].values[index] = std::move(value);
    return *this;
  }
  Misuse("no field " + std::string(name) + " in " + object_.desc->name);
}

JavaObjectBuilder& JavaObjectBuilder::SetString(std::string_view name,
                                                const std::optional<std::string>& value) {
  return Set(name, MakeNullableJavaString(value));
}

JavaClassData& JavaObjectBuilder::DataFor(std::string_view class_name) {
  for (size_t i = 0; i < chain_.size(); ++i) {
    if (chain_[i]->name != class_name) continue;
    // In the stream format, data beyond the plain fields belongs just to classes flagged as having
    // a write method, so adding it elsewhere is refused.
    if (!chain_[i]->HasWriteMethod()) {
      Misuse(std::string(class_name) + " has no write method data");
    }
    return object_.class_data[i];
  }
  Misuse(std::string(class_name) + " is not in the hierarchy of " + object_.desc->name);
}

// Each call appends an item of its own. Blocks and contents share one annotation list, so the
// order of the calls to AddBlock and AddContent is the order of the data.
JavaObjectBuilder& JavaObjectBuilder::AddBlock(std::string_view class_name, std::string bytes) {
  DataFor(class_name).annotation.push_back(JavaBlockData{std::move(bytes)});
  return *this;
}

JavaObjectBuilder& JavaObjectBuilder::AddContent(std::string_view class_name, JavaRef value) {
  DataFor(class_name).annotation.push_back(std::move(value));
  return *this;
}

// Moves the object out instead of copying it, so one builder serves for one object.
JavaRef JavaObjectBuilder::Build() {
  return std::make_shared<JavaNode>(JavaNode{std::move(object_)});
}

namespace {

// Compares two graphs node by node. A pair of nodes already under comparison
// (or compared) counts as equal, which keeps shared subgraphs from being
// compared more than once.
class DeepComparer {
 public:
  bool Equal(const JavaRef& a, const JavaRef& b) {
    // Two nulls are equal; a null and a node are not.
    if (!a || !b) return !a && !b;
    if (a == b) return true;
    // Assuming equality here also ends the recursion on cycles. It can't hide a difference,
    // because a false result from the first visit is passed straight up and ends the whole
    // comparison.
    if (!seen_.insert({a.get(), b.get()}).second) return true;
    if (const std::string* sa = a->AsString()) {
      const std::string* sb = b->AsString();
      return sb && *sa == *sb;
    }
    if (const JavaEnumConstant* ea = a->AsEnum()) {
      const JavaEnumConstant* eb = b->AsEnum();
      return eb && ea->name == eb->name && SameClassDesc(*ea->desc, *eb->desc);
    }
    const JavaObject* oa = a->AsObject();
    const JavaObject* ob = b->AsObject();
    // a is known to be an object by now, while b may still be a string or an enum constant, for
    // which ob is null.
    if (!ob || !SameClassDesc(*oa->desc, *ob->desc)) return false;
    if (oa->class_data.size() != ob->class_data.size()) return false;
    for (size_t i = 0; i < oa->class_data.size(); ++i) {
      if (!EqualData(oa->class_data[i], ob->class_data[i])) return false;
    }
    return true;
  }

 private:
  bool EqualData(const JavaClassData& a, const JavaClassData& b) {
    if (a.values.size() != b.values.size() || a.annotation.size() != b.annotation.size()) {
      return false;
    }
    for (size_t i = 0; i < a.values.size(); ++i) {
      // Both must hold the same alternative before the std::get calls below, which would otherwise
      // throw.
      if (a.values[i].index() != b.values[i].index()) return false;
      if (const JavaRef* ra = std::get_if<JavaRef>(&a.values[i])) {
        if (!Equal(*ra, std::get<JavaRef>(b.values[i]))) return false;
      } else if (const float* fa = std::get_if<float>(&a.values[i])) {
        // Bit equality, so that NaN equals itself and 0.0 differs from -0.0.
        if (std::memcmp(fa, &std::get<float>(b.values[i]), sizeof(float)) != 0) return false;
      } else if (const double* da = std::get_if<double>(&a.values[i])) {
        if (std::memcmp(da, &std::get<double>(b.values[i]), sizeof(double)) != 0) return false;
      } else if (a.values[i] != b.values[i]) {
        return false;
      }
    }
    for (size_t i = 0; i < a.annotation.size(); ++i) {
      if (a.annotation[i].index() != b.annotation[i].index()) return false;
      if (const JavaRef* ra = std::get_if<JavaRef>(&a.annotation[i])) {
        if (!Equal(*ra, std::get<JavaRef>(b.annotation[i]))) return false;
      } else if (std::get<JavaBlockData>(a.annotation[i]) !=
                 std::get<JavaBlockData>(b.annotation[i])) {
        return false;
      }
    }
    return true;
  }

  // Holds pairs, not single nodes, so one node may be matched with several. A graph that shares a
  // node therefore equals one with two equal copies in its place.
  std::set<std::pair<const JavaNode*, const JavaNode*>> seen_;
};

// Copies the nodes of a graph and keeps its sharing: a node reached by two paths is copied once,
// and both paths lead to that copy.
class Cloner {
 public:
  JavaRef Clone(const JavaRef& ref) {
    if (!ref) return ref;
    auto it = copies_.find(ref.get());
    if (it != copies_.end()) return it->second;
    JavaRef copy;
    if (const JavaObject* object = ref->AsObject()) {
      JavaObject o;
      // The descriptor is shared with the original and not copied.
      o.desc = object->desc;
      for (const JavaClassData& data : object->class_data) {
        JavaClassData d;
        for (const JavaValue& v : data.values) {
          const JavaRef* r = std::get_if<JavaRef>(&v);
          d.values.push_back(r ? JavaValue(Clone(*r)) : v);
        }
        for (const JavaAnnotationItem& item : data.annotation) {
          const JavaRef* r = std::get_if<JavaRef>(&item);
          d.annotation.push_back(r ? JavaAnnotationItem(Clone(*r)) : item);
        }
        o.class_data.push_back(std::move(d));
      }
      copy = std::make_shared<JavaNode>(JavaNode{std::move(o)});
    } else {
      // Strings and enum constants hold no references to other nodes, so copying the node is
      // enough.
      copy = std::make_shared<JavaNode>(*ref);
    }
    copies_.emplace(ref.get(), copy);
    return copy;
  }

 private:
  std::map<const JavaNode*, JavaRef> copies_;
};

}  // namespace

// A new comparer for each call, so pairs assumed equal in one comparison don't carry over into the
// next.
bool JavaDeepEquals(const JavaRef& a, const JavaRef& b) { return DeepComparer().Equal(a, b); }

JavaRef CloneJavaValue(const JavaRef& ref) { return Cloner().Clone(ref); }

}  // namespace tarvenix
