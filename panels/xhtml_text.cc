#include "panels/xhtml_text.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/utf8.h"

namespace tarvenix {
namespace {

// A tag longer than this is taken for text: it keeps a page full of stray
// "<" from being scanned to its end again at each of them.
constexpr size_t kMaxTagLength = 4096;
// Elements nested deeper than this style nothing: every step that looks
// through the open elements stays short, however the page nests.
constexpr size_t kMaxDepth = 256;
// Longest entity name we know, with room to spare.
constexpr size_t kMaxEntityLength = 32;

enum class Kind {
  kInline,     // styles its content, or nothing at all
  kLine,       // a block on lines of its own
  kParagraph,  // a block set apart by an empty line
  kVoid,       // no content and no closing tag
  kHidden,     // content not shown (<head>, <title>)
  kRaw,        // content is raw text, not shown (<script>, <style>)
};

struct Element {
  std::string_view name;
  Kind kind;
};

constexpr Element kElements[] = {
    {"a", Kind::kInline},      {"abbr", Kind::kInline},     {"acronym", Kind::kInline},
    {"address", Kind::kLine},  {"area", Kind::kVoid},       {"article", Kind::kLine},
    {"aside", Kind::kLine},    {"b", Kind::kInline},        {"base", Kind::kVoid},
    {"basefont", Kind::kVoid}, {"big", Kind::kInline},      {"blockquote", Kind::kParagraph},
    {"body", Kind::kInline},   {"br", Kind::kVoid},         {"caption", Kind::kLine},
    {"center", Kind::kLine},   {"cite", Kind::kInline},     {"code", Kind::kInline},
    {"col", Kind::kVoid},      {"colgroup", Kind::kInline}, {"dd", Kind::kLine},
    {"del", Kind::kInline},    {"dfn", Kind::kInline},      {"div", Kind::kLine},
    {"dl", Kind::kParagraph},  {"dt", Kind::kLine},         {"em", Kind::kInline},
    {"embed", Kind::kVoid},    {"figcaption", Kind::kLine}, {"figure", Kind::kLine},
    {"font", Kind::kInline},   {"footer", Kind::kLine},     {"form", Kind::kLine},
    {"h1", Kind::kParagraph},  {"h2", Kind::kParagraph},    {"h3", Kind::kParagraph},
    {"h4", Kind::kParagraph},  {"h5", Kind::kParagraph},    {"h6", Kind::kParagraph},
    {"head", Kind::kHidden},   {"header", Kind::kLine},     {"hr", Kind::kVoid},
    {"html", Kind::kInline},   {"i", Kind::kInline},        {"img", Kind::kVoid},
    {"input", Kind::kVoid},    {"ins", Kind::kInline},      {"kbd", Kind::kInline},
    {"label", Kind::kInline},  {"li", Kind::kLine},         {"link", Kind::kVoid},
    {"main", Kind::kLine},     {"mark", Kind::kInline},     {"meta", Kind::kVoid},
    {"nav", Kind::kLine},      {"nobr", Kind::kInline},     {"noscript", Kind::kInline},
    {"ol", Kind::kParagraph},  {"p", Kind::kParagraph},     {"param", Kind::kVoid},
    {"pre", Kind::kParagraph}, {"q", Kind::kInline},        {"s", Kind::kInline},
    {"samp", Kind::kInline},   {"script", Kind::kRaw},      {"section", Kind::kLine},
    {"small", Kind::kInline},  {"source", Kind::kVoid},     {"span", Kind::kInline},
    {"strike", Kind::kInline}, {"strong", Kind::kInline},   {"style", Kind::kRaw},
    {"sub", Kind::kInline},    {"sup", Kind::kInline},      {"table", Kind::kParagraph},
    {"tbody", Kind::kInline},  {"td", Kind::kInline},       {"tfoot", Kind::kInline},
    {"th", Kind::kInline},     {"thead", Kind::kInline},    {"title", Kind::kHidden},
    {"tr", Kind::kLine},       {"tt", Kind::kInline},       {"u", Kind::kInline},
    {"ul", Kind::kParagraph},  {"var", Kind::kInline},      {"wbr", Kind::kVoid},
};

const Element* FindElement(std::string_view name) {
  for (const Element& e : kElements) {
    if (e.name == name) return &e;
  }
  return nullptr;
}

struct Entity {
  std::string_view name;
  char32_t code;
};

constexpr Entity kEntities[] = {
    {"amp", U'&'},      {"lt", U'<'},       {"gt", U'>'},       {"quot", U'"'},
    {"apos", U'\''},    {"nbsp", 0xA0},     {"iexcl", 0xA1},    {"cent", 0xA2},
    {"pound", 0xA3},    {"curren", 0xA4},   {"yen", 0xA5},      {"brvbar", 0xA6},
    {"sect", 0xA7},     {"uml", 0xA8},      {"copy", 0xA9},     {"ordf", 0xAA},
    {"laquo", 0xAB},    {"not", 0xAC},      {"shy", 0xAD},      {"reg", 0xAE},
    {"macr", 0xAF},     {"deg", 0xB0},      {"plusmn", 0xB1},   {"sup2", 0xB2},
    {"sup3", 0xB3},     {"acute", 0xB4},    {"micro", 0xB5},    {"para", 0xB6},
    {"middot", 0xB7},   {"cedil", 0xB8},    {"sup1", 0xB9},     {"ordm", 0xBA},
    {"raquo", 0xBB},    {"frac14", 0xBC},   {"frac12", 0xBD},   {"frac34", 0xBE},
    {"iquest", 0xBF},   {"Agrave", 0xC0},   {"Aacute", 0xC1},   {"Acirc", 0xC2},
    {"Atilde", 0xC3},   {"Auml", 0xC4},     {"Aring", 0xC5},    {"AElig", 0xC6},
    {"Ccedil", 0xC7},   {"Egrave", 0xC8},   {"Eacute", 0xC9},   {"Ecirc", 0xCA},
    {"Euml", 0xCB},     {"Igrave", 0xCC},   {"Iacute", 0xCD},   {"Icirc", 0xCE},
    {"Iuml", 0xCF},     {"ETH", 0xD0},      {"Ntilde", 0xD1},   {"Ograve", 0xD2},
    {"Oacute", 0xD3},   {"Ocirc", 0xD4},    {"Otilde", 0xD5},   {"Ouml", 0xD6},
    {"times", 0xD7},    {"Oslash", 0xD8},   {"Ugrave", 0xD9},   {"Uacute", 0xDA},
    {"Ucirc", 0xDB},    {"Uuml", 0xDC},     {"Yacute", 0xDD},   {"THORN", 0xDE},
    {"szlig", 0xDF},    {"agrave", 0xE0},   {"aacute", 0xE1},   {"acirc", 0xE2},
    {"atilde", 0xE3},   {"auml", 0xE4},     {"aring", 0xE5},    {"aelig", 0xE6},
    {"ccedil", 0xE7},   {"egrave", 0xE8},   {"eacute", 0xE9},   {"ecirc", 0xEA},
    {"euml", 0xEB},     {"igrave", 0xEC},   {"iacute", 0xED},   {"icirc", 0xEE},
    {"iuml", 0xEF},     {"eth", 0xF0},      {"ntilde", 0xF1},   {"ograve", 0xF2},
    {"oacute", 0xF3},   {"ocirc", 0xF4},    {"otilde", 0xF5},   {"ouml", 0xF6},
    {"divide", 0xF7},   {"oslash", 0xF8},   {"ugrave", 0xF9},   {"uacute", 0xFA},
    {"ucirc", 0xFB},    {"uuml", 0xFC},     {"yacute", 0xFD},   {"thorn", 0xFE},
    {"yuml", 0xFF},     {"ndash", 0x2013},  {"mdash", 0x2014},  {"lsquo", 0x2018},
    {"rsquo", 0x2019},  {"sbquo", 0x201A},  {"ldquo", 0x201C},  {"rdquo", 0x201D},
    {"bdquo", 0x201E},  {"dagger", 0x2020}, {"Dagger", 0x2021}, {"bull", 0x2022},
    {"hellip", 0x2026}, {"permil", 0x2030}, {"lsaquo", 0x2039}, {"rsaquo", 0x203A},
    {"euro", 0x20AC},   {"trade", 0x2122},  {"larr", 0x2190},   {"rarr", 0x2192},
    {"ensp", 0x2002},   {"emsp", 0x2003},   {"thinsp", 0x2009}, {"zwnj", 0x200C},
    {"zwj", 0x200D},    {"lrm", 0x200E},    {"rlm", 0x200F},    {"OElig", 0x152},
    {"oelig", 0x153},   {"Scaron", 0x160},  {"scaron", 0x161},  {"Yuml", 0x178},
};

// A character reference as a text widget can show it: NUL, surrogates and
// numbers beyond Unicode become the replacement character.
void AppendReferenced(char32_t c, std::string* out) {
  if (c == 0 || (c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF) c = 0xFFFD;
  AppendUtf8(c, out);
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f'; }
bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
char Lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

// The character reference at the start of `text` ("&...;"): its value and
// length, or nothing when it is none we can replace.
std::optional<std::pair<std::string, size_t>> ReadReference(std::string_view text) {
  size_t semi = text.substr(0, kMaxEntityLength + 1).find(';');
  if (semi == std::string_view::npos || semi < 2) return std::nullopt;
  std::string_view body = text.substr(1, semi - 1);
  std::string value;
  if (body[0] == '#') {
    std::string_view digits = body.substr(1);
    int base = 10;
    if (!digits.empty() && (digits[0] == 'x' || digits[0] == 'X')) {
      base = 16;
      digits.remove_prefix(1);
    }
    if (digits.empty()) return std::nullopt;
    uint32_t code = 0;
    for (char c : digits) {
      int d;
      if (IsAsciiDigit(c)) {
        d = c - '0';
      } else if (base == 16 && Lower(c) >= 'a' && Lower(c) <= 'f') {
        d = Lower(c) - 'a' + 10;
      } else {
        return std::nullopt;
      }
      code = std::min<uint32_t>(code * base + d, 0x110000);
    }
    AppendReferenced(code, &value);
    return std::make_pair(value, semi + 1);
  }
  for (const Entity& e : kEntities) {
    if (e.name == body) {
      AppendReferenced(e.code, &value);
      return std::make_pair(value, semi + 1);
    }
  }
  return std::nullopt;
}

// `text` with its character references replaced.
std::string DecodeReferences(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size();) {
    if (text[i] == '&') {
      if (auto ref = ReadReference(text.substr(i))) {
        out += ref->first;
        i += ref->second;
        continue;
      }
    }
    out.push_back(text[i++]);
  }
  return out;
}

struct Attribute {
  std::string name;   // lower case
  std::string value;  // references replaced
};

struct Tag {
  bool closing = false;
  bool self_closing = false;
  std::string name;  // lower case
  std::vector<Attribute> attributes;
  size_t length = 0;  // from "<" to ">" inclusive
};

// The tag at the start of `text` ("<name ...>" or "</name>"), or nothing when
// `text` does not start with a complete one. Then *unreadable is how much of
// `text` is to be shown as written: the "<" alone when no tag begins there,
// all that was scanned when one began but never ended (so no part of it is
// scanned again).
std::optional<Tag> ReadTag(std::string_view text, size_t* unreadable) {
  text = text.substr(0, kMaxTagLength);
  *unreadable = 1;
  Tag tag;
  size_t i = 1;
  if (i < text.size() && text[i] == '/') {
    tag.closing = true;
    ++i;
  }
  if (i >= text.size() || !IsAsciiLetter(text[i])) return std::nullopt;
  while (i < text.size() && (IsAsciiLetter(text[i]) || IsAsciiDigit(text[i]) || text[i] == '-' ||
                             text[i] == '_' || text[i] == ':' || text[i] == '.')) {
    tag.name.push_back(Lower(text[i++]));
  }
  for (;;) {
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i >= text.size()) {
      *unreadable = text.size();
      return std::nullopt;
    }
    if (text[i] == '>') {
      tag.length = i + 1;
      return tag;
    }
    if (text[i] == '/') {
      ++i;
      if (i < text.size() && text[i] == '>') {
        tag.self_closing = true;
        tag.length = i + 1;
        return tag;
      }
      continue;
    }
    if (tag.closing) return std::nullopt;  // "</p class=x>" is not a closing tag we know
    Attribute attribute;
    while (i < text.size() && !IsBlank(text[i]) && text[i] != '=' && text[i] != '>' &&
           text[i] != '/') {
      attribute.name.push_back(Lower(text[i++]));
    }
    if (attribute.name.empty()) {
      ++i;  // a lone "=": skip it
      continue;
    }
    size_t after_name = i;
    while (i < text.size() && IsBlank(text[i])) ++i;
    if (i < text.size() && text[i] == '=') {
      ++i;
      while (i < text.size() && IsBlank(text[i])) ++i;
      if (i >= text.size()) {
        *unreadable = text.size();
        return std::nullopt;
      }
      if (text[i] == '"' || text[i] == '\'') {
        size_t end = text.find(text[i], i + 1);
        if (end == std::string_view::npos) {
          *unreadable = text.size();
          return std::nullopt;
        }
        attribute.value = DecodeReferences(text.substr(i + 1, end - i - 1));
        i = end + 1;
      } else {
        size_t start = i;
        while (i < text.size() && !IsBlank(text[i]) && text[i] != '>') ++i;
        attribute.value = DecodeReferences(text.substr(start, i - start));
      }
    } else {
      i = after_name;
    }
    tag.attributes.push_back(std::move(attribute));
  }
}

// Where "</name" begins in `text` from `from` on, in any case.
size_t FindClosingTag(std::string_view text, std::string_view name, size_t from) {
  for (size_t at = text.find("</", from); at != std::string_view::npos;
       at = text.find("</", at + 2)) {
    std::string_view candidate = text.substr(at + 2, name.size());
    if (candidate.size() == name.size() &&
        std::equal(candidate.begin(), candidate.end(), name.begin(),
                   [](char a, char b) { return Lower(a) == b; })) {
      return at;
    }
  }
  return std::string_view::npos;
}

std::string_view AttributeValue(const Tag& tag, std::string_view name) {
  for (const Attribute& a : tag.attributes) {
    if (a.name == name) return a.value;
  }
  return {};
}

std::string Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return std::string(text);
}

class Layout {
 public:
  explicit Layout(std::string_view page) : page_(page) {}

  StyledText Run() {
    size_t i = 0;
    while (i < page_.size()) {
      char c = page_[i];
      if (c == '<') {
        i += Markup(i);
      } else if (c == '&') {
        if (auto ref = ReadReference(page_.substr(i))) {
          Text(ref->first);
          i += ref->second;
        } else {
          Text("&");
          ++i;
        }
      } else {
        size_t end = page_.find_first_of("<&", i);
        if (end == std::string_view::npos) end = page_.size();
        Text(page_.substr(i, end - i));
        i = end;
      }
    }
    out_.title = CollapseBlanks(out_.title);
    return std::move(out_);
  }

 private:
  struct Open {
    std::string name;
    const Element* element;
    TextStyle style;  // what the content gets
    int items = 0;    // <ol>: items numbered so far
  };

  static std::string CollapseBlanks(std::string_view text) {
    std::string out;
    bool blank = false;
    for (char c : Trim(text)) {
      if (IsBlank(c)) {
        blank = true;
        continue;
      }
      if (blank) out.push_back(' ');
      blank = false;
      out.push_back(c);
    }
    return out;
  }

  const TextStyle& Style() const { return open_.empty() ? plain_ : open_.back().style; }
  bool Hidden() const { return hidden_ > 0; }
  bool Preformatted() const { return preformatted_ > 0; }

  // Handles the markup at `at` (a "<"); returns how much of the page it took.
  size_t Markup(size_t at) {
    std::string_view rest = page_.substr(at);
    if (rest.starts_with("<!--")) {
      size_t end = Find(at + 4, "-->", &no_comment_end_);
      if (end == std::string_view::npos) return Literal("<");
      return end + 3 - at;
    }
    if (rest.starts_with("<![CDATA[")) {
      size_t end = Find(at + 9, "]]>", &no_cdata_end_);
      if (end == std::string_view::npos) return Literal("<");
      Text(page_.substr(at + 9, end - at - 9));
      return end + 3 - at;
    }
    if (rest.starts_with("<!") || rest.starts_with("<?")) {
      size_t end = Find(at + 2, ">", &no_tag_end_);
      if (end == std::string_view::npos) return Literal("<");
      return end + 1 - at;
    }
    size_t unreadable = 0;
    std::optional<Tag> tag = ReadTag(rest, &unreadable);
    if (!tag) return Literal(rest.substr(0, unreadable));
    const Element* element = FindElement(tag->name);
    if (element == nullptr) {
      Text(rest.substr(0, tag->length));  // not HTML: shown as written
      return tag->length;
    }
    if (tag->closing) {
      Close(tag->name);
      return tag->length;
    }
    if (element->kind == Kind::kRaw) {
      // A script or style sheet ends at its own closing tag, whatever it holds.
      size_t end = tag->self_closing ? tag->length : FindClosingTag(rest, tag->name, tag->length);
      if (end == std::string_view::npos) return rest.size();
      if (tag->self_closing) return end;
      size_t gt = rest.find('>', end);
      return gt == std::string_view::npos ? rest.size() : gt + 1;
    }
    OpenElement(*tag, *element);
    return tag->length;
  }

  // `needle` in the page from `from` on. *missing_from remembers where a
  // search found none, so that later ones (which could only find less) stop
  // at once: many unfinished comments must not make the page slow.
  size_t Find(size_t from, std::string_view needle, size_t* missing_from) const {
    if (from >= *missing_from) return std::string_view::npos;
    size_t at = page_.find(needle, from);
    if (at == std::string_view::npos) *missing_from = from;
    return at;
  }

  size_t Literal(std::string_view text) {
    Text(text);
    return text.size();
  }

  void OpenElement(const Tag& tag, const Element& element) {
    const std::string& name = tag.name;
    if (element.kind == Kind::kVoid) {
      if (name == "br") {
        LineBreak();
      } else if (name == "hr") {
        Break(2);
        std::string rule;
        for (int i = 0; i < 24; ++i) rule += "\u2500";
        Emit(rule, plain_);
        Break(2);
      } else if (name == "img") {
        Text(AttributeValue(tag, "alt"));
      }
      return;
    }
    // A new paragraph or item ends the one still open, as in HTML.
    if (name == "p" || name == "li" || name == "dt" || name == "dd" || IsHeading(name)) {
      CloseImplied(name);
    }
    if (open_.size() >= kMaxDepth) return;
    if (element.kind == Kind::kHidden) {
      if (tag.self_closing) return;
      ++hidden_;
    }
    TextStyle style = Style();
    Open open{name, &element, style};
    if (name == "b" || name == "strong" || name == "th") style.bold = true;
    if (name == "i" || name == "em" || name == "cite" || name == "var" || name == "dfn" ||
        name == "address") {
      style.italic = true;
    }
    if (name == "u" || name == "ins") style.underline = true;
    if (name == "s" || name == "strike" || name == "del") style.strike = true;
    if (name == "code" || name == "tt" || name == "kbd" || name == "samp" || name == "pre") {
      style.monospace = true;
    }
    if (IsHeading(name)) {
      style.heading = name[1] - '0';
      style.bold = true;
    }
    if (name == "ul" || name == "ol" || name == "blockquote" || name == "dd") ++style.indent;
    if (name == "a") {
      std::string href = Trim(AttributeValue(tag, "href"));
      if (!href.empty()) style.link = href;
    }
    open.style = style;

    if (element.kind == Kind::kParagraph) {
      // A list inside a list item starts on the next line, not after a gap.
      bool nested_list = (name == "ul" || name == "ol") && Inside("li");
      Break(nested_list ? 1 : 2);
    } else if (element.kind == Kind::kLine) {
      Break(1);
    }
    if (name == "td" || name == "th") SetBlank();
    if (tag.self_closing) {
      EndBlock(element, name);
      return;
    }
    open_.push_back(std::move(open));
    if (name == "li") Emit(ItemMark(), open_.back().style);
    if (name == "pre") {
      ++preformatted_;
      skip_newline_ = true;
    }
  }

  bool Inside(std::string_view name) const {
    return std::any_of(open_.begin(), open_.end(), [&](const Open& o) { return o.name == name; });
  }

  std::string ItemMark() {
    // The item's list is the nearest open <ul> or <ol> below the item itself.
    for (size_t i = open_.size() - 1; i-- > 0;) {
      if (open_[i].name == "ol") return std::to_string(++open_[i].items) + ". ";
      if (open_[i].name == "ul") break;
    }
    return "\u2022 ";
  }

  static bool IsHeading(std::string_view name) {
    return name.size() == 2 && name[0] == 'h' && name[1] >= '1' && name[1] <= '6';
  }

  // Closes the paragraph, item or heading that `name` cannot sit in, when
  // nothing but inline elements lie above it.
  void CloseImplied(const std::string& name) {
    const bool term = name == "dt" || name == "dd";
    const bool heading = IsHeading(name);
    for (size_t i = open_.size(); i-- > 0;) {
      const std::string& o = open_[i].name;
      bool ends = o == name || (term && (o == "dt" || o == "dd")) ||
                  (heading && (o == "p" || IsHeading(o)));
      if (ends) {
        PopTo(i);
        return;
      }
      if (open_[i].element->kind != Kind::kInline) return;
    }
  }

  void Close(const std::string& name) {
    for (size_t i = open_.size(); i-- > 0;) {
      if (open_[i].name == name) {
        PopTo(i);
        return;
      }
    }
    // A closing tag of an element that is not open changes nothing.
  }

  // Closes open_[index] and everything opened after it.
  void PopTo(size_t index) {
    while (open_.size() > index) {
      Open o = std::move(open_.back());
      open_.pop_back();
      if (o.element->kind == Kind::kHidden) --hidden_;
      if (o.name == "pre") --preformatted_;
      EndBlock(*o.element, o.name);
    }
  }

  void EndBlock(const Element& element, const std::string& name) {
    if (element.kind == Kind::kParagraph) {
      bool nested_list = (name == "ul" || name == "ol") && Inside("li");
      Break(nested_list ? 1 : 2);
    } else if (element.kind == Kind::kLine) {
      Break(1);
    }
  }

  // The next text starts after at least `lines` line ends (2: an empty line).
  void Break(int lines) {
    pending_break_ = std::max(pending_break_, lines);
    pending_blank_ = false;
  }

  void SetBlank() {
    if (!pending_blank_) blank_style_ = Style();
    pending_blank_ = true;
  }

  void LineBreak() {
    if (Hidden()) return;
    FlushBreak();
    Append("\n", plain_);
    pending_blank_ = false;
  }

  void Text(std::string_view text) {
    if (text.empty()) return;
    if (Hidden()) {
      if (Inside("title")) out_.title += text;
      return;
    }
    if (Preformatted()) {
      std::string kept;
      for (size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '\r') {
          if (i + 1 < text.size() && text[i + 1] == '\n') continue;
          c = '\n';
        }
        if (skip_newline_) {
          skip_newline_ = false;
          if (c == '\n') continue;
        }
        kept.push_back(c);
      }
      if (!kept.empty()) Emit(kept, Style());
      return;
    }
    std::string words;
    for (char c : text) {
      if (IsBlank(c)) {
        if (!words.empty()) {
          Emit(words, Style());
          words.clear();
        }
        SetBlank();
      } else {
        words.push_back(c);
      }
    }
    if (!words.empty()) Emit(words, Style());
  }

  // Writes `text` (not blank) after the pending break or blank.
  void Emit(const std::string& text, const TextStyle& style) {
    FlushBreak();
    if (pending_blank_ && !out_.runs.empty() && last_char_ != ' ' && last_char_ != '\n') {
      // A blank between a link and other text is not part of the link.
      TextStyle blank = blank_style_;
      if (blank.link != style.link) blank.link.clear();
      Append(" ", blank);
    }
    pending_blank_ = false;
    skip_newline_ = false;
    Append(text, style);
  }

  void FlushBreak() {
    if (pending_break_ > 0 && !out_.runs.empty()) {
      while (trailing_newlines_ < pending_break_) Append("\n", plain_);
      pending_blank_ = false;
    }
    pending_break_ = 0;
  }

  void Append(const std::string& text, const TextStyle& style) {
    if (text.empty()) return;
    if (!out_.runs.empty() && out_.runs.back().style == style) {
      out_.runs.back().text += text;
    } else {
      out_.runs.push_back({text, style});
    }
    for (char c : text) trailing_newlines_ = c == '\n' ? trailing_newlines_ + 1 : 0;
    last_char_ = text.back();
  }

  std::string_view page_;
  StyledText out_;
  std::vector<Open> open_;
  const TextStyle plain_;
  int hidden_ = 0;
  int preformatted_ = 0;
  int pending_break_ = 0;
  bool pending_blank_ = false;
  TextStyle blank_style_;
  size_t no_comment_end_ = std::string_view::npos;
  size_t no_cdata_end_ = std::string_view::npos;
  size_t no_tag_end_ = std::string_view::npos;
  bool skip_newline_ = false;
  int trailing_newlines_ = 0;
  char last_char_ = '\n';
};

}  // namespace

std::string StyledText::Plain() const {
  std::string text;
  for (const TextRun& run : runs) text += run.text;
  return text;
}

const std::string* StyledText::LinkAt(size_t offset) const {
  size_t start = 0;
  for (const TextRun& run : runs) {
    size_t chars = 0;
    for (char c : run.text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    if (offset < start + chars) return run.style.link.empty() ? nullptr : &run.style.link;
    start += chars;
  }
  return nullptr;
}

StyledText ParseXhtml(std::string_view page) { return Layout(page).Run(); }

}  // namespace tarvenix
