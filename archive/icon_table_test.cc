/*
 * Tests loading custom icon documents over the built-in table, with a fixed set of paths playing
 * the archive. One test mixes usable and skipped entries and compares lookups, the sysicon map and
 * the exact warnings. The other feeds documents that must be rejected and checks the message and a
 * built-in path.
 */
#include "archive/icon_table.h"

#include <set>

#include <gtest/gtest.h>

namespace tarvenix {
namespace {

// The skip cases are the images missing.png and gone.png, which kArchive lacks, and the icon
// without an id. The home entry sits inside an XML comment, so it must have no effect.
constexpr char kCustomIcons[] = R"xml(<?xml version="1.0" encoding="UTF-8"?>
<icons>
  <icon id="JFrameIcon" res="/resources/JFrameIcon.png"/>
  <icon id="stepback" res="/resources/previous.png"/>
  <icon id="stepforward" res="/resources/next.png"/>
  <icon id="tip" res="/resources/info_small.png"/>
  <icon id="edit" res="/resources/missing.png"/>
  <icon id="brandnew" res="/resources/brandnew.png"/>
  <icon res="/resources/next.png"/>
  <!-- <icon id="home" res="/resources/next.png"/> -->
  <sysicon id="OptionPane.questionIcon" res="/resources/question.png"/>
  <sysicon id="OptionPane.errorIcon" res="/resources/error.png"/>
  <sysicon id="OptionPane.warningIcon" res="/resources/gone.png"/>
</icons>
)xml";

const std::set<std::string, std::less<>> kArchive = {
    "/resources/JFrameIcon.png", "/resources/previous.png", "/resources/next.png",
    "/resources/info_small.png", "/resources/brandnew.png", "/resources/question.png",
    "/resources/error.png",
};

bool InArchive(std::string_view path) { return kArchive.count(path) != 0; }

TEST(IconTableTest, CustomTableOverBuiltIn) {
  IconTable table = IconTable::BuiltIn();
  std::vector<std::string> warnings;
  std::string err;
  ASSERT_TRUE(table.LoadOver(kCustomIcons, "resources/customicons.xml", InArchive, &warnings, &err))
      << err;

  // The first four paths come from the document. The next four ids keep their built-in paths:
  // link16x16 and history are not mentioned, edit has a missing image and home is commented out.
  // The last id is a sysicon, so the icon map must not know it.
  const struct {
    const char* id;
    const char* path;  // null: absent
  } icons[] = {
      {"stepback", "/resources/previous.png"},
      {"stepforward", "/resources/next.png"},
      {"tip", "/resources/info_small.png"},
      {"brandnew", "/resources/brandnew.png"},
      {"link16x16", "/com/izforge/izpack/img/link16x16.png"},
      {"history", "/com/izforge/izpack/img/history.png"},
      {"edit", "/com/izforge/izpack/img/edit.png"},
      {"home", "/com/izforge/izpack/img/home.png"},
      {"OptionPane.questionIcon", nullptr},
  };
  for (const auto& c : icons) {
    const std::string* path = table.FindIcon(c.id);
    if (c.path) {
      // ASSERT ends the test here on null, before the next line dereferences the pointer.
      ASSERT_NE(path, nullptr) << c.id;
      EXPECT_EQ(*path, c.path) << c.id;
    } else {
      EXPECT_EQ(path, nullptr) << c.id;
    }
  }
  // Comparing the whole map also shows that the skipped OptionPane.warningIcon was not added.
  EXPECT_EQ(table.sysicons(), (std::map<std::string, std::string, std::less<>>{
                                  {"OptionPane.questionIcon", "/resources/question.png"},
                                  {"OptionPane.errorIcon", "/resources/error.png"}}));
  EXPECT_EQ(table.FindSysIcon("stepback"), nullptr);

  // Warnings are expected in document order.
  EXPECT_EQ(warnings, (std::vector<std::string>{
                          "resources/customicons.xml: icon 'edit': image /resources/missing.png "
                          "not found, skipped",
                          "resources/customicons.xml: <icon> without id skipped",
                          "resources/customicons.xml: sysicon 'OptionPane.warningIcon': image "
                          "/resources/gone.png not found, skipped",
                      }));
}

TEST(IconTableTest, ErrorsLeaveTheTableUnchanged) {
  // The prefixed root is refused because the name is compared with its prefix, whatever namespace
  // it is bound to. The third message stops before the parser's own detail, which the test leaves
  // open.
  const struct {
    const char* xml;
    const char* err;
  } cases[] = {
      {"<x:icons xmlns:x='u'><icon id='stepback' res='/resources/next.png'/></x:icons>",
       "c.xml: root element is <x:icons>, expected <icons>"},
      {"<langpack/>", "c.xml: root element is <langpack>, expected <icons>"},
      {"<icons><icon id='stepback' res='/resources/next.png'>", "c.xml: malformed XML: "},
  };
  for (const auto& c : cases) {
    // A fresh table per case keeps one case from affecting the next.
    IconTable table = IconTable::BuiltIn();
    std::string err;
    EXPECT_FALSE(table.LoadOver(c.xml, "c.xml", InArchive, nullptr, &err)) << c.xml;
    // rfind with position 0 can match only at the start, so this is a prefix test.
    EXPECT_EQ(err.rfind(c.err, 0), 0u) << err;
    // The first and third documents try to move stepback to /resources/next.png, so an entry
    // applied before the failure would show here.
    EXPECT_EQ(*table.FindIcon("stepback"), "/com/izforge/izpack/img/stepback.png");
  }
}

}  // namespace
}  // namespace tarvenix
