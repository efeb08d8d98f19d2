/*
 * Turns the entries of one preferences node into XML text and back, and a node name into a
 * directory name, all in memory. Encoder and decoder share one rule for text, CheckPreferenceText:
 * the encoder relies on its caller having applied it, while the decoder applies it itself without
 * a length limit. Decoding parses the whole document first, then checks root, version and entries
 * in that order, stopping at the first failure with a message in *err. Directory names take a
 * separate path that shares just the UTF-8 reader, and no state is kept between calls.
 */
#include "framework/files/java_preferences_xml.h"

#include <cstdint>
#include <cstdio>
#include <iterator>
#include <limits>
#include <pugixml.hpp>

#include "common/utf8.h"

namespace tarvenix {
namespace {

constexpr char kAltBase64[] = "!\"#$%&'(),-.:;<>@[]^`_{|}~abcdefghijklmnopqrstuvwxyz0123456789+?";

size_t LineOf(std::string_view text, ptrdiff_t offset) {
  size_t line = 1;
  for (ptrdiff_t i = 0; i < offset && i < static_cast<ptrdiff_t>(text.size()); ++i) {
    if (text[i] == '\n') ++line;
  }
  return line;
}

void AppendAttribute(std::string_view text, std::string* out) {
  for (size_t pos = 0; pos < text.size();) {
    size_t start = pos;
    uint32_t cp = 0;
    NextUtf8CodePoint(text, &pos, &cp);  // checked by CheckPreferenceText
    switch (cp) {
      case '&':
        *out += "&amp;";
        break;
      case '<':
        *out += "&lt;";
        break;
      case '>':
        *out += "&gt;";
        break;
      case '"':
        *out += "&quot;";
        break;
      case '\t':
      case '\n':
      case '\r':
        *out += "&#" + std::to_string(cp) + ";";
        break;
      default:
        // The runtime writes supplementary characters as references; doing the
        // same keeps the two writers' files identical.
        if (cp > 0xFFFF) {
          *out += "&#" + std::to_string(cp) + ";";
        } else {
          // `start` was saved before decoding, so this copies the code point's own bytes
          // unchanged.
          out->append(text.substr(start, pos - start));
        }
    }
  }
}

}  // namespace

bool CheckPreferenceText(std::string_view text, size_t max_utf16, std::string_view what,
                         std::string* err) {
  size_t units = 0;
  for (size_t pos = 0; pos < text.size();) {
    size_t at = pos;
    uint32_t cp = 0;
    if (!NextUtf8CodePoint(text, &pos, &cp)) {
      *err = std::string(what) + " is not UTF-8 (byte " + std::to_string(at) + ")";
      return false;
    }
    bool xml_char =
        cp == '\t' || cp == '\n' || cp == '\r' || (cp >= 0x20 && cp < 0xFFFE) || cp >= 0x10000;
    if (!xml_char) {
      char code[16];
      std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(cp));
      *err = std::string(what) + " holds the character " + code +
             ", which a preferences file cannot carry";
      return false;
    }
    // A code point above U+FFFF is a surrogate pair in a Java string. With a limit of 80, forty
    // U+1F600 fit exactly, and one more makes 82 units.
    units += cp > 0xFFFF ? 2 : 1;
  }
  // Tested after the scan, so a forbidden character is reported ahead of excess length.
  if (units > max_utf16) {
    *err = std::string(what) + " is longer than " + std::to_string(max_utf16) + " characters";
    return false;
  }
  return true;
}

std::string EncodePreferencesXml(const PreferenceEntries& entries) {
  std::string out =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<!DOCTYPE map SYSTEM \"http://java.sun.com/dtd/preferences.dtd\">\n";
  if (entries.empty()) return out + "<map MAP_XML_VERSION=\"1.0\"/>\n";
  out += "<map MAP_XML_VERSION=\"1.0\">\n";
  for (const auto& [key, value] : entries) {
    out += "  <entry key=\"";
    AppendAttribute(key, &out);
    out += "\" value=\"";
    AppendAttribute(value, &out);
    out += "\"/>\n";
  }
  return out + "</map>\n";
}

bool DecodePreferencesXml(std::string_view xml, PreferenceEntries* entries, std::string* err) {
  entries->clear();
  pugi::xml_document doc;
  // parse_default drops comments, processing instructions, the DOCTYPE and whitespace-only text,
  // so the node checks below do not see them. It also expands references in attribute values.
  pugi::xml_parse_result parsed =
      doc.load_buffer(xml.data(), xml.size(), pugi::parse_default, pugi::encoding_auto);
  if (!parsed) {
    *err = "line " + std::to_string(LineOf(xml, parsed.offset)) + ": " + parsed.description();
    return false;
  }
  pugi::xml_node map;
  // pugixml accepts several top-level elements, so the single-root rule has to be enforced here.
  // `map` is a null handle until the first element is found.
  for (pugi::xml_node node : doc.children()) {
    if (node.type() != pugi::node_element) continue;
    if (map) {
      *err = "more than one root element";
      return false;
    }
    map = node;
  }
  auto line = [&](pugi::xml_node node) {
    return "line " + std::to_string(LineOf(xml, node.offset_debug())) + ": ";
  };
  if (!map || std::string_view(map.name()) != "map") {
    *err = "the root element is not <map>";
    return false;
  }
  for (pugi::xml_attribute attribute : map.attributes()) {
    if (std::string_view(attribute.name()) != "MAP_XML_VERSION") {
      *err = line(map) + "unknown attribute " + attribute.name() + " of <map>";
      return false;
    }
  }
  // The runtime compares the version as a string and reads "1.0" and older.
  std::string_view version = map.attribute("MAP_XML_VERSION").as_string("0.0");
  // A missing attribute reads as "0.0" and passes. Character order decides, not numeric value:
  // "0.9" passes, and "10.0" is refused because '0' sorts after '.'.
  if (version > std::string_view("1.0")) {
    *err = line(map) + "map format version " + std::string(version) + " is newer than 1.0";
    return false;
  }
  for (pugi::xml_node entry : map.children()) {
    if (entry.type() != pugi::node_element || std::string_view(entry.name()) != "entry") {
      *err = line(entry) + "<map> holds something other than <entry> elements";
      return false;
    }
    pugi::xml_attribute key = entry.attribute("key");
    pugi::xml_attribute value = entry.attribute("value");
    size_t attributes = std::distance(entry.attributes_begin(), entry.attributes_end());
    // With both names present, a count of two rules out other attributes and also a repeated key
    // or value, which pugixml would let through.
    if (!key || !value || attributes != 2 || entry.first_child()) {
      *err = line(entry) + "an <entry> must be empty and have exactly a key and a value";
      return false;
    }
    constexpr size_t kAny = std::numeric_limits<size_t>::max();
    std::string text_err;
    // A reference such as &#1; parses without error and becomes a control character, so the
    // decoded text is checked again. On failure, *entries still holds the entries read before this
    // one.
    if (!CheckPreferenceText(key.value(), kAny, "the key", &text_err) ||
        !CheckPreferenceText(value.value(), kAny, "the value", &text_err)) {
      *err = line(entry) + text_err;
      return false;
    }
    (*entries)[key.value()] = value.value();
  }
  return true;
}

std::string PreferencesDirectoryName(std::string_view name) {
  bool plain = true;
  for (unsigned char c : name) {
    // Every byte of a multi-byte UTF-8 sequence is 0x80 or more, so a non-ASCII name is caught
    // here without decoding. An empty name stays plain and is returned empty.
    if (c <= 0x1F || c >= 0x7F || c == '/' || c == '.' || c == '_') plain = false;
  }
  if (plain) return std::string(name);

  std::string bytes;  // UTF-16BE
  for (size_t pos = 0; pos < name.size();) {
    uint32_t cp = 0;
    // There is no error result to return, so undecodable input is encoded as U+FFFD.
    if (!NextUtf8CodePoint(name, &pos, &cp)) cp = 0xFFFD, ++pos;
    auto unit = [&](uint32_t u) {
      bytes += static_cast<char>(u >> 8);
      bytes += static_cast<char>(u & 0xFF);
    };
    // Split into a surrogate pair: U+1F600 leaves 0xF600, whose upper bits give 0xD83D and lower
    // ten bits 0xDE00.
    if (cp > 0xFFFF) {
      unit(0xD800 + ((cp - 0x10000) >> 10));
      unit(0xDC00 + ((cp - 0x10000) & 0x3FF));
    } else {
      unit(cp);
    }
  }
  std::string out = "_";
  auto at = [&](size_t i) { return static_cast<uint8_t>(bytes[i]); };
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    uint32_t group = (at(i) << 16) | (at(i + 1) << 8) | at(i + 2);
    for (int shift = 18; shift >= 0; shift -= 6) out += kAltBase64[(group >> shift) & 0x3F];
  }
  // UTF-16 gives an even byte count, so a partial group holds 1 or 2 bytes.
  if (bytes.size() - i == 1) {
    out += kAltBase64[at(i) >> 2];
    out += kAltBase64[(at(i) << 4) & 0x3F];
    out += "==";
  } else if (bytes.size() - i == 2) {
    // The name "." is the bytes 00 2E, giving indexes 0, 2 and 56 and the result "_!#4=".
    out += kAltBase64[at(i) >> 2];
    out += kAltBase64[((at(i) << 4) & 0x3F) | (at(i + 1) >> 4)];
    out += kAltBase64[(at(i + 1) << 2) & 0x3F];
    out += "=";
  }
  return out;
}

}  // namespace tarvenix
