/*
 * Checks answer files mostly by a round trip through a real file: AnswerFileWriter saves a record
 * in a temporary directory, ReadAnswerFile() loads it, and FindPanelAnswer() looks up the page
 * whose text is compared. The remaining tests cover the messages for a path that cannot be written
 * and for malformed XML.
 */
#include "framework/files/answer_file.h"

#include <sys/stat.h>

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"

namespace tarvenix {
namespace {

using ::testing::ElementsAre;
using ::testing::HasSubstr;

constexpr char kLicence[] = "com.bv.lumivane.install.QXLicensePanel";
constexpr char kTarget[] = "com.bv.lumivane.install.QXTargetPanel";
constexpr char kFinish[] = "com.bv.lumivane.install.QXFinishPanel";

// A text node would appear here as an empty name, so the comparisons also show that the
// indentation between elements is not read back as content.
std::vector<std::string> ChildNames(pugi::xml_node node) {
  std::vector<std::string> names;
  for (pugi::xml_node child : node.children()) names.push_back(child.name());
  return names;
}

TEST(AnswerFileWriterTest, PagesComeBackInOrderWithTheirRecords) {
  // Holds markup characters, both kinds of quote, a two-byte UTF-8 letter, a line feed, a tab and
  // the CDATA end mark, all of which must survive saving and reading.
  const std::string path_value = "/opt/a & b <c> \"d\" 'e' caf\xC3\xA9\nsecond line\t]]>";
  AnswerFileWriter writer;
  writer.AddPanel(kLicence, "licence.panel");
  writer.AddPanel(kTarget, "target.panel").append_child("installpath").text() = "stale";
  // Passing the page again gives its element back, in its first place.
  pugi::xml_node target = writer.AddPanel(kTarget, "target.panel");
  // The element returned still holds the "stale" child; without this there would be two
  // installpath children, and the lookup below would find the old one first.
  target.remove_children();
  target.append_child("installpath").text() = path_value.c_str();
  writer.AddPanel(kFinish, "finish.panel");

  test::TempDir dir;
  std::string file = dir.Path(kDefaultAnswerFileName);
  // The file exists beforehand with mode 0600, so that the check further down can tell whether
  // replacing it keeps its permission bits.
  test::WriteFile(file, "an earlier record", 0600);
  std::string err;
  ASSERT_TRUE(writer.Save(file, &err)) << err;
  EXPECT_THAT(test::ReadFile(file),
              ::testing::StartsWith("<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
                                    "<AutomatedInstallation langpack=\"eng\">\n"
                                    "    <com.bv.lumivane.install.QXLicensePanel "
                                    "id=\"licence.panel\" />\n"));
  struct stat st {};
  ASSERT_EQ(::stat(file.c_str(), &st), 0);
  // The mask drops the file type bits from st_mode and keeps the permission bits.
  EXPECT_EQ(st.st_mode & 07777, 0600u);

  pugi::xml_document record;
  ASSERT_TRUE(ReadAnswerFile(file, &record, &err)) << err;
  // The target page was added twice but appears once, still between the other two.
  EXPECT_THAT(ChildNames(record.document_element()), ElementsAre(kLicence, kTarget, kFinish));
  pugi::xml_node found = FindPanelAnswer(record, kTarget, "target.panel");
  EXPECT_THAT(ChildNames(found), ElementsAre("installpath"));
  EXPECT_EQ(found.child("installpath").text().as_string(), path_value);
  EXPECT_TRUE(FindPanelAnswer(record, kLicence, "licence.panel"));
  EXPECT_FALSE(
      FindPanelAnswer(record, "com.bv.lumivane.install.QXShortcutPanel", "shortcut.panel"));
}

// A directory name may hold any character but "/" and NUL: whatever a page
// records must read back as it was, the characters that XML readers change
// (a carriage return becomes a line feed, a text of blanks alone vanishes)
// included.
TEST(AnswerFileWriterTest, TextsReadBackAsRecorded) {
  // The blank texts fail if the reader drops whitespace-only content. The last one puts a real
  // carriage return before the literal characters of its own character reference: the two must
  // stay distinct after reading.
  const std::string texts[] = {"/opt/a\rb", "/opt/a\r\nb\r",   "\r", "   ", "\n\t ",
                               " /opt/x ",  "/opt/x]]>\r&#13;"};
  for (const std::string& text : texts) {
    SCOPED_TRACE(::testing::PrintToString(text));
    AnswerFileWriter writer;
    writer.AddPanel(kTarget, "target.panel").append_child("installpath").text() = text.c_str();
    test::TempDir dir;
    const std::string file = dir.Path(kDefaultAnswerFileName);
    std::string err;
    ASSERT_TRUE(writer.Save(file, &err)) << err;
    pugi::xml_document record;
    ASSERT_TRUE(ReadAnswerFile(file, &record, &err)) << err;
    EXPECT_EQ(FindPanelAnswer(record, kTarget, "target.panel").child("installpath").text().get(),
              text);
  }
}

TEST(AnswerFileWriterTest, ReportsAFileItCannotWrite) {
  std::string err;
  // The parent directory does not exist, so nothing can be created there.
  EXPECT_FALSE(AnswerFileWriter().Save("/nonexistent/auto-install.xml", &err));
  EXPECT_THAT(err, HasSubstr("/nonexistent/auto-install.xml"));
}

TEST(AnswerFileReadTest, NamesTheLineAndColumnOfAFault) {
  struct Case {
    std::string text, error;
  } cases[] = {
      {"", "r.xml: line 1, column 1: No document element found"},
      {"<AutomatedInstallation>\n  <a id='x'>\n  </b>\n</AutomatedInstallation>\n",
       "r.xml: line 3, column 5: Start-end tags mismatch"},
      {"<AutomatedInstallation>\n  <a id='x>\n</AutomatedInstallation>\n", "r.xml: line "},
      {"<AutomatedInstallation>\n  <a/>\n", "r.xml: line 2, column 7: Start-end tags mismatch"},
  };
  test::TempDir dir;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    test::WriteFile(dir.Path("r.xml"), c.text);
    pugi::xml_document record;
    std::string err;
    EXPECT_FALSE(ReadAnswerFile(dir.Path("r.xml"), &record, &err));
    // Matched as a substring because the message starts with fixed words and the temporary
    // directory's path.
    EXPECT_THAT(err, HasSubstr(c.error));
  }
}

}  // namespace
}  // namespace tarvenix
