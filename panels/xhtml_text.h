#ifndef PANELS_XHTML_TEXT_H_
#define PANELS_XHTML_TEXT_H_

// A small XHTML page (the welcome page) turned into runs of styled text that
// a plain text widget can show: paragraphs, line breaks, headings, emphasis,
// bold, lists, preformatted text and links. No browser engine is involved and
// the page is never refused: whatever cannot be understood is shown as the
// text it is.

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tarvenix {

struct TextStyle {
  bool bold = false;
  bool italic = false;
  bool underline = false;
  bool strike = false;
  bool monospace = false;
  int heading = 0;   // 1 to 6 inside <h1> to <h6>, else 0
  int indent = 0;    // depth of lists, quotations and definitions
  std::string link;  // the address of the enclosing <a href>; empty: none

  bool operator==(const TextStyle&) const = default;
};

struct TextRun {
  std::string text;  // UTF-8
  TextStyle style;
};

struct StyledText {
  std::string title;          // the page's <title>, blanks collapsed
  std::vector<TextRun> runs;  // neighbours differ in style

  // All runs' text, one after the other.
  std::string Plain() const;
  // The link address at character (code point) `offset` of Plain(); null
  // when no link is there.
  const std::string* LinkAt(size_t offset) const;
};

// Reads `page` (UTF-8) the way a browser lays out its text:
// - blanks collapse to one, none at a line's start; <pre> keeps them;
// - blocks (<p>, <div>, headings, lists, <pre>, <blockquote>, tables ...)
//   start on a line of their own, paragraphs and headings after an empty
//   line; <br> ends a line; list items begin with "• " or their number;
// - the head (title, scripts, style sheets), comments, declarations and
//   processing instructions are not shown;
// - character references (&amp;, &#233;, &#xE9; and the common names) are
//   replaced; <img> shows its alt text;
// - markup that is no HTML element, a stray "<" or "&", an unknown entity
//   name, a tag left open at the end and a closing tag of an unknown element
//   are shown as written. Elements left open at the end are closed.
StyledText ParseXhtml(std::string_view page);

}  // namespace tarvenix

#endif  // PANELS_XHTML_TEXT_H_
