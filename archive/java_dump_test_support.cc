/*
 * Renders a graph of Java values as canonical text, so that two graphs can be compared as plain
 * strings. Value picks the form for a node and hands objects to Body, which decodes the collection
 * and file classes it knows and otherwise lists the fields; the two call each other for nested
 * values and pass the indent depth down. A numbered Dumper remembers the objects it has printed,
 * so a second meeting becomes a back reference. DumpObjectStream dumps each content separately, so
 * the numbers start again at 1 for each.
 */
#include "archive/java_dump_test_support.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <map>
#include <vector>

#include "archive/collections.h"
#include "archive/java_modified_utf8.h"
#include "archive/object_stream_reader.h"

namespace tarvenix {
namespace {

std::string Quote(const std::string& text) {
  std::u16string units;
  if (!Utf8ToUtf16(text, &units)) return "<invalid UTF-8>";
  std::string out = "\"";
  for (char16_t u : units) {
    if (u == '"' || u == '\\') {
      out += '\\';
      out += static_cast<char>(u);
    } else if (u >= 0x20 && u <= 0x7E) {
      out += static_cast<char>(u);
    } else {
      // Backslash, u, four hex digits and the terminator take 7 bytes; a char16_t never needs a
      // fifth digit.
      char buf[8];
      std::snprintf(buf, sizeof(buf), "\\u%04x", static_cast<unsigned>(u));
      out += buf;
    }
  }
  return out + "\"";
}

// Must not be given a JavaRef: the final std::get<double> would throw std::bad_variant_access,
// which is why Body sends references to Value.
std::string Primitive(const JavaValue& value) {
  char buf[40];
  if (const bool* b = std::get_if<bool>(&value)) return *b ? "true" : "false";
  // The int8_t is promoted to int, so -1 prints as digits and not as a character.
  if (const int8_t* v = std::get_if<int8_t>(&value)) return std::to_string(*v);
  if (const int16_t* v = std::get_if<int16_t>(&value)) return std::to_string(*v);
  if (const int32_t* v = std::get_if<int32_t>(&value)) return std::to_string(*v);
  if (const int64_t* v = std::get_if<int64_t>(&value)) return std::to_string(*v);
  if (const char16_t* c = std::get_if<char16_t>(&value)) {
    std::snprintf(buf, sizeof(buf), "'char:%04x'", static_cast<unsigned>(*c));
    return buf;
  }
  if (const float* f = std::get_if<float>(&value)) {
    uint32_t bits;
    // Copying the bits keeps -0.0f (0x80000000) apart from 0.0f and makes NaNs with different
    // payloads print differently; 1.0f gives 0x3f800000.
    std::memcpy(&bits, f, sizeof(bits));
    std::snprintf(buf, sizeof(buf), "float:0x%08" PRIx32, bits);
    return buf;
  }
  const double d = std::get<double>(value);
  uint64_t bits;
  std::memcpy(&bits, &d, sizeof(bits));
  std::snprintf(buf, sizeof(buf), "double:0x%016" PRIx64, bits);
  return buf;
}

class Dumper {
 public:
  explicit Dumper(bool numbered) : numbered_(numbered) {}

  // The value as text whose continuation lines are indented by `indent`.
  std::string Value(const JavaRef& ref, int indent) {
    if (!ref) return "null";
    if (const std::string* text = ref->AsString()) return Quote(*text);
    if (const JavaEnumConstant* e = ref->AsEnum()) return "enum " + e->desc->name + " " + e->name;
    const JavaObject& object = *ref->AsObject();
    std::string head = object.desc->name;
    if (numbered_) {
      // Strings and enum constants have returned above, so they take no number and are written out
      // at each mention.
      auto it = ids_.find(ref.get());
      if (it != ids_.end()) return "ref #" + std::to_string(it->second);
      int id = static_cast<int>(ids_.size()) + 1;
      // Recorded before Body descends, so an object that is reached again from inside itself
      // prints as a ref, and an outer object has a lower number than those first met within it.
      ids_.emplace(ref.get(), id);
      head += "#" + std::to_string(id);
    }
    return head + " " + Body(ref, object, indent);
  }

 private:
  std::string Pad(int indent) { return std::string(2 * indent, ' '); }

  // Pads just the first line of each entry. An entry that spans several lines has already padded
  // the rest, because it was rendered with indent + 1.
  std::string Block(const std::string& open, const std::vector<std::string>& lines,
                    const std::string& close, int indent) {
    if (lines.empty()) return open + close;
    std::string out = open + "\n";
    for (const std::string& line : lines) out += Pad(indent + 1) + line + "\n";
    return out + Pad(indent) + close;
  }

  std::string Body(const JavaRef& ref, const JavaObject& object, int indent) {
    const std::string& name = object.desc->name;
    std::string err;
    if (name == kArrayListClassName || name == kHashSetClassName) {
      std::vector<JavaRef> elements;
      bool ok = name == kArrayListClassName ? DecodeArrayList(ref, &elements, &err)
                                            : DecodeHashSet(ref, &elements, &err);
      if (!ok) return "<" + err + ">";
      std::vector<std::string> lines;
      if (name == kArrayListClassName) {
        for (const JavaRef& e : elements) lines.push_back(Value(e, indent + 1));
      } else {
        // A fresh unnumbered Dumper keeps the text independent of the visiting order, so sorting
        // gives the same lines for any order. It also leaves ids_ alone: an object met here first
        // gets its number later, if it is printed outside the sorted collection.
        for (const JavaRef& e : elements) lines.push_back(Dumper(false).Value(e, indent + 1));
        std::sort(lines.begin(), lines.end());
      }
      return Block("[", lines, "]", indent);
    }
    if (name == kHashMapClassName || name == kLinkedHashMapClassName || name == kTreeMapClassName ||
        name == kHashtableClassName || name == kPropertiesClassName) {
      JavaEntries entries;
      if (!DecodeMap(ref, &entries, &err)) return "<" + err + ">";
      bool ordered = name == kLinkedHashMapClassName || name == kTreeMapClassName;
      std::vector<std::string> lines;
      for (const auto& [key, value] : entries) {
        if (ordered) {
          // The key is rendered in its own statement because the operands of + may be evaluated in
          // either order, and the numbering needs the key before the value.
          std::string k = Value(key, indent + 1);
          lines.push_back(k + " => " + Value(value, indent + 1));
        } else {
          Dumper fresh(false);
          std::string k = fresh.Value(key, indent + 1);
          lines.push_back(k + " => " + fresh.Value(value, indent + 1));
        }
      }
      if (!ordered) std::sort(lines.begin(), lines.end());
      return Block("{", lines, "}", indent);
    }
    if (name == kFileClassName) {
      std::string path;
      if (!DecodeFile(ref, &path, &err)) return "<" + err + ">";
      return "(" + Quote(path) + ")";
    }
    std::vector<std::string> lines;
    std::vector<const JavaClassDesc*> chain = ClassChain(*object.desc);
    // class_data is parallel to the chain, topmost class first. Both loops stop at the shorter
    // side, so an object with less data than its descriptor declares prints the fields it has.
    for (size_t i = 0; i < chain.size() && i < object.class_data.size(); ++i) {
      const JavaClassData& data = object.class_data[i];
      for (size_t f = 0; f < chain[i]->fields.size() && f < data.values.size(); ++f) {
        const JavaValue& v = data.values[f];
        const JavaRef* r = std::get_if<JavaRef>(&v);
        lines.push_back(chain[i]->fields[f].name + " = " +
                        (r ? Value(*r, indent + 1) : Primitive(v)));
      }
    }
    return Block("{", lines, "}", indent);
  }

  bool numbered_;
  // Keyed by node address, so two equal but separate objects get two numbers.
  std::map<const JavaNode*, int> ids_;
};

}  // namespace

std::string DumpJavaValue(const JavaRef& value) { return Dumper(true).Value(value, 0) + "\n"; }

std::string DumpObjectStream(const std::string& bytes) {
  std::string out, err;
  ObjectStreamReader reader(bytes);
  if (!reader.ReadHeader(&err)) return err + "\n";
  while (!reader.AtEnd()) {
    JavaRef content;
    if (!reader.ReadContent(&content, &err)) return out + err + "\n";
    out += DumpJavaValue(content);
  }
  return out;
}

}  // namespace tarvenix
