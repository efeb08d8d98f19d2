#include "panels/xhtml_text.h"

#include <random>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "common/test_support.h"

namespace tarvenix {
namespace {

// The style of the run of `styled` that holds `text` and, around it, at
// most the line ends of a break.
TextStyle StyleOf(const StyledText& styled, const std::string& text) {
  for (const TextRun& run : styled.runs) {
    std::string_view words = run.text;
    while (words.starts_with('\n')) words.remove_prefix(1);
    while (words.ends_with('\n')) words.remove_suffix(1);
    if (words == text) return run.style;
  }
  ADD_FAILURE() << "no run \"" << text << "\" in \"" << styled.Plain() << "\"";
  return {};
}

TEST(XhtmlTextTest, TheWelcomePageOfTheArchive) {
  StyledText page =
      ParseXhtml(test::ReadFile(test::SourcePath("resources/QXHTMLHelloPanel.readme")));
  EXPECT_EQ(page.title, "Tarvenix Installation");
  EXPECT_EQ(page.Plain(),
            "Starting Tarvenix 6.18.1 installation\n\nThe homepage is at: "
            "https://www.brevalon.example/tarvenix");
  EXPECT_EQ(StyleOf(page, "https://www.brevalon.example/tarvenix").link,
            "https://www.brevalon.example/tarvenix");
}

TEST(XhtmlTextTest, LaysOutTheTextAsABrowserDoes) {
  struct Case {
    const char* page;
    const char* plain;
  };
  const Case cases[] = {
      // blanks
      {"<p>  one \n\t two  </p>", "one two"},
      {"a<b>b</b> c", "ab c"},
      {"<p>x</p>\n\n   <p>  y</p>", "x\n\ny"},
      {"<pre>\n  keep   this\n  too</pre>after", "  keep   this\n  too\n\nafter"},
      {"<pre>a\r\nb</pre>", "a\nb"},
      // lines and blocks
      {"one<br/>two<br>three<br />", "one\ntwo\nthree\n"},
      {"<p>a<br/><br/>b</p>", "a\n\nb"},
      {"<div>a</div><div>b</div>c", "a\nb\nc"},
      {"<h1>Title</h1><p>Body</p>", "Title\n\nBody"},
      {"<p>open<p>next", "open\n\nnext"},
      {"<p>text<h2>head</h2>", "text\n\nhead"},
      {"a<hr/>b",
       "a\n\n\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500"
       "\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\u2500\n\nb"},
      // lists
      {"<ul><li>one</li><li> two </li></ul>", "\u2022 one\n\u2022 two"},
      {"<ol><li>a<li>b<li>c</ol>", "1. a\n2. b\n3. c"},
      {"<ul><li>x<ol><li>y</li><li>z</li></ol></li><li>w</li></ul>",
       "\u2022 x\n1. y\n2. z\n\u2022 w"},
      {"<dl><dt>term</dt><dd>meaning</dd></dl>", "term\nmeaning"},
      {"<table><tr><td>a</td><td>b</td></tr><tr><td>c</td></tr></table>", "a b\nc"},
      // what is not shown
      {"<html><head><title>T</title><style>p{color:red}</style></head><body>x</body></html>", "x"},
      {"a<script>if (a < b && c) document.write('<p>')</script>b", "ab"},
      {"a<SCRIPT>x</Script >b<style>", "ab"},
      {"<?xml version=\"1.0\"?><!DOCTYPE html>a<!-- <b>hidden</b> -->b", "ab"},
      {"<img src=\"x.png\" alt=\"[logo]\"/> and <img src=y>", "[logo] and"},
      // references
      {"Tom &amp; Jerry &lt;3 &quot;q&quot; &#233;&#xE9;&eacute; &copy;",
       "Tom & Jerry <3 \"q\" ééé ©"},
      {"a&nbsp;&nbsp;b", "a\u00a0\u00a0b"},
      {"&#0;&#xD800;&#99999999999;", "\ufffd\ufffd\ufffd"},
      {"<![CDATA[<b>&amp;</b>]]>", "<b>&amp;</b>"},
      // shown as written
      {"if a < b & c > d", "if a < b & c > d"},
      {"&unknown; &amp &#; &#xZZ;", "&unknown; &amp &#; &#xZZ;"},
      {"<blink>on</blink>", "<blink>on</blink>"},
      {"<foo:bar x=\"1\">text", "<foo:bar x=\"1\">text"},
      {"a </unknown> b", "a </unknown> b"},
      {"end <b", "end <b"},
      {"<a href=\"x>never closed", "<a href=\"x>never closed"},
      {"<!-- unfinished", "<!-- unfinished"},
      // left open, closed twice, closed out of order
      {"<b><i>x</b>y</i>z", "xyz"},
      {"</p></li>text</b>", "text"},
      {"<ul><li>open", "\u2022 open"},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(ParseXhtml(c.page).Plain(), c.plain) << c.page;
  }
}

TEST(XhtmlTextTest, StylesFollowTheOpenElements) {
  StyledText page = ParseXhtml(
      "<h2>Head</h2><p>plain <b>bold <i>both</i></b> <EM>slanted</EM> <u>under</u> "
      "<del>gone</del> <code>mono</code></p><blockquote>quoted</blockquote>"
      "<ul><li>item<ul><li>deeper</li></ul></li></ul>");
  TextStyle head = StyleOf(page, "Head");
  EXPECT_EQ(head.heading, 2);
  EXPECT_TRUE(head.bold);
  EXPECT_EQ(StyleOf(page, "plain "), TextStyle{});
  EXPECT_TRUE(StyleOf(page, "bold ").bold);
  TextStyle both = StyleOf(page, "both");
  EXPECT_TRUE(both.bold && both.italic);
  EXPECT_TRUE(StyleOf(page, "slanted").italic);
  EXPECT_FALSE(StyleOf(page, "slanted").bold);
  EXPECT_TRUE(StyleOf(page, "under").underline);
  EXPECT_TRUE(StyleOf(page, "gone").strike);
  EXPECT_TRUE(StyleOf(page, "mono").monospace);
  EXPECT_EQ(StyleOf(page, "quoted").indent, 1);
  EXPECT_EQ(StyleOf(page, "\u2022 item").indent, 1);
  EXPECT_EQ(StyleOf(page, "\u2022 deeper").indent, 2);
}

TEST(XhtmlTextTest, LinksCoverTheirTextOnly) {
  StyledText page = ParseXhtml(
      "Go <a href=' https://a.example/x?p=1&amp;q=2 '>to <b>A</b></a> now, "
      "<a name=\"anchor\">not a link</a>, <A HREF=mailto:b@example.org>mail</A>\u00e9");
  EXPECT_EQ(page.Plain(), "Go to A now, not a link, mail\u00e9");
  const std::string a = "https://a.example/x?p=1&q=2";
  struct Case {
    size_t offset;
    const char* link;  // null: none
  };
  const Case cases[] = {
      {0, nullptr},
      {2, nullptr},
      {3, a.c_str()},
      {5, a.c_str()},  // the blank inside the link
      {6, a.c_str()},
      {7, nullptr},
      {13, nullptr},
      {24, nullptr},
      {25, "mailto:b@example.org"},
      {28, "mailto:b@example.org"},
      {29, nullptr},
      {30, nullptr},
  };
  for (const Case& c : cases) {
    const std::string* link = page.LinkAt(c.offset);
    if (c.link == nullptr) {
      EXPECT_EQ(link, nullptr) << c.offset << " -> " << *link;
    } else {
      ASSERT_NE(link, nullptr) << c.offset;
      EXPECT_EQ(*link, c.link) << c.offset;
    }
  }
  EXPECT_TRUE(StyleOf(page, "A").bold);
}

// Pages no one wrote on purpose: cut, shuffled or random bytes. None may
// crash or hang, and none may lose the text of an element it could read.
TEST(XhtmlTextTest, AnyInputIsReadQuickly) {
  const std::string readme = test::ReadFile(test::SourcePath("resources/QXHTMLHelloPanel.readme"));
  for (size_t cut = 0; cut <= readme.size(); ++cut) {
    (void)ParseXhtml(readme.substr(0, cut));
  }
  std::mt19937 random(7);
  const std::string alphabet = "<>/&;#x=\"' \nabp!-?[]";
  for (int round = 0; round < 2000; ++round) {
    std::string page(random() % 200, ' ');
    for (char& c : page) {
      c = random() % 4 == 0 ? static_cast<char>(random() % 256)
                            : alphabet[random() % alphabet.size()];
    }
    (void)ParseXhtml(page);
  }
  // Each of these once made every "<" or "&" search the rest of the page
  // (half a minute and more on these sizes); linear, they take a moment. No
  // clock is read here: a quadratic parser shows as a test that runs for
  // minutes, and the fuzz target's time limit flags slow inputs.
  for (const std::string piece : {"<!--", "<a x='", "&amp", "<![CDATA[", "<!x", "<b "}) {
    std::string page;
    while (page.size() < (128u << 10)) page += piece;
    EXPECT_FALSE(ParseXhtml(page).Plain().empty()) << piece;
  }
  // Nothing closes what these open: deep nesting must not make each later
  // element or text look through all that is open.
  for (const std::string piece : {"<b>x", "<ul>z", "<pre>y"}) {
    std::string page;
    while (page.size() < (256u << 10)) page += piece;
    EXPECT_FALSE(ParseXhtml(page).Plain().empty()) << piece;
  }
}

}  // namespace
}  // namespace tarvenix
