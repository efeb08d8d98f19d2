#ifndef ARCHIVE_RECORD_FIELD_TABLE_H_
#define ARCHIVE_RECORD_FIELD_TABLE_H_

// One table per descriptor record names each Java field once, together with
// the record member it carries. The class descriptor, the writer and the
// reader are all derived from it, so a field can't be declared under one name
// and written or read under another.
//
// The table's order is the order in which fields are read, and so decides
// which fault a stream with several is reported by; the descriptor sorts the
// fields into the stream's order itself.

#include <cstddef>
#include <functional>
#include <initializer_list>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "archive/java_object.h"
#include "archive/java_record_support.h"

namespace tarvenix {

// One field of a record's Java class.
template <typename Record>
struct RecordField {
  JavaField declaration;
  // The field's value, made of the record.
  std::function<JavaValue(const Record&)> write;
  // Reads the field into the record; messages name "<Class>.<field>".
  std::function<bool(const JavaFieldReader&, Record*, std::string*)> read;
};

// The fields that one class of a record's hierarchy declares.
template <typename Record>
class RecordFieldTable {
 public:
  RecordFieldTable(std::initializer_list<RecordField<Record>> fields) : fields_(fields) {}

  // The declarations for MakeClassDesc.
  std::vector<JavaField> Declarations() const {
    std::vector<JavaField> declarations;
    declarations.reserve(fields_.size());
    for (const RecordField<Record>& field : fields_) declarations.push_back(field.declaration);
    return declarations;
  }

  void Write(const Record& record, JavaObjectBuilder* builder) const {
    for (const RecordField<Record>& field : fields_) {
      builder->Set(field.declaration.name, field.write(record));
    }
  }

  // Reads every field in table order, stopping at the first fault.
  bool Read(const JavaFieldReader& reader, Record* record, std::string* err) const {
    for (const RecordField<Record>& field : fields_) {
      if (!field.read(reader, record, err)) return false;
    }
    return true;
  }

 private:
  std::vector<RecordField<Record>> fields_;
};

// The JVM signature of a class: "Lcom/example/Outer$Inner;".
inline std::string ClassSignature(std::string_view class_name) {
  std::string signature = "L";
  for (char c : class_name) signature += c == '.' ? '/' : c;
  return signature + ";";
}

inline constexpr std::string_view kStringSignature = "Ljava/lang/String;";

template <typename Record>
RecordField<Record> BoolField(std::string name, bool Record::*member) {
  return {PrimitiveField('Z', name), [member](const Record& r) -> JavaValue { return r.*member; },
          [name, member](const JavaFieldReader& f, Record* r, std::string* err) {
            return f.Bool(name, &(r->*member), err);
          }};
}

template <typename Record>
RecordField<Record> IntField(std::string name, int32_t Record::*member) {
  return {PrimitiveField('I', name), [member](const Record& r) -> JavaValue { return r.*member; },
          [name, member](const JavaFieldReader& f, Record* r, std::string* err) {
            return f.Int(name, &(r->*member), err);
          }};
}

template <typename Record>
RecordField<Record> LongField(std::string name, int64_t Record::*member) {
  return {PrimitiveField('J', name), [member](const Record& r) -> JavaValue { return r.*member; },
          [name, member](const JavaFieldReader& f, Record* r, std::string* err) {
            return f.Long(name, &(r->*member), err);
          }};
}

// A java.lang.String field; nullopt is null.
template <typename Record>
RecordField<Record> StringField(std::string name, std::optional<std::string> Record::*member) {
  return {ObjectField(name, std::string(kStringSignature)),
          [member](const Record& r) -> JavaValue { return MakeNullableJavaString(r.*member); },
          [name, member](const JavaFieldReader& f, Record* r, std::string* err) {
            return f.String(name, &(r->*member), err);
          }};
}

// A value carried as it is; written as a copy so that no two records share it.
template <typename Record>
RecordField<Record> OpaqueField(std::string name, std::string signature,
                                JavaOpaque Record::*member) {
  return {ObjectField(name, std::move(signature)),
          [member](const Record& r) -> JavaValue { return OpaqueToJava(r.*member); },
          [name, member](const JavaFieldReader& f, Record* r, std::string* err) {
            return f.Opaque(name, &(r->*member), err);
          }};
}

// A non-null constant of an enum class whose constants, in the order of the
// C++ enum `Enum`, are `constants()`.
template <typename Record, typename Enum>
RecordField<Record> EnumField(std::string name, const JavaClassDescPtr& (*enum_desc)(),
                              const std::vector<std::string_view>& (*constants)(),
                              Enum Record::*member) {
  return {
      ObjectField(name, ClassSignature(enum_desc()->name)),
      [enum_desc, constants, member](const Record& r) -> JavaValue {
        return MakeJavaEnum(enum_desc(), std::string(constants()[static_cast<size_t>(r.*member)]));
      },
      [name, enum_desc, constants, member](const JavaFieldReader& f, Record* r, std::string* err) {
        size_t index = 0;
        if (!f.EnumIndex(name, enum_desc()->name, constants(), &index, err)) return false;
        r->*member = static_cast<Enum>(index);
        return true;
      }};
}

// A field converted by a pair of functions, such as a list of records:
// `from_java` is (ref, context, what, value, err) and its messages are
// prefixed with "<Class>.<field>".
template <typename Record, typename Value, typename ToJava, typename FromJava>
RecordField<Record> ConvertedField(std::string name, std::string signature, Value Record::*member,
                                   ToJava to_java, FromJava from_java) {
  return {ObjectField(name, std::move(signature)),
          [member, to_java](const Record& r) -> JavaValue { return to_java(r.*member); },
          [name, member, from_java](const JavaFieldReader& f, Record* r, std::string* err) {
            JavaRef ref;
            return f.Ref(name, &ref, err) &&
                   from_java(ref, f.context(), f.Where(name), &(r->*member), err);
          }};
}

// A field whose value is written by `write` and that the table only checks to
// be an object field when reading: its value depends on other fields or on
// the caller, so the record's own reader decodes it after the table.
template <typename Record, typename Write>
RecordField<Record> LaterDecodedField(std::string name, std::string signature, Write write) {
  return {ObjectField(name, std::move(signature)),
          [write](const Record& r) -> JavaValue { return write(r); },
          [name](const JavaFieldReader& f, Record*, std::string* err) {
            JavaRef unused;
            return f.Ref(name, &unused, err);
          }};
}

}  // namespace tarvenix

#endif  // ARCHIVE_RECORD_FIELD_TABLE_H_
