/*
 * Checks both directions of the text form: a list using all five roots must come back equal, and
 * malformed lines must be refused with the source, line number and line in the error.
 */
#include "framework/base/registry_changes.h"

#include <gtest/gtest.h>

namespace tarvenix {
namespace {

using Root = RegistryHandler::Root;
using Kind = RegistryChange::Kind;

TEST(RegistryChangesTest, EveryRootAndAwkwardNamesSurviveTheRoundTrip) {
  const std::vector<RegistryChange> changes = {
      {Kind::kKeyCreated, Root::kClassesRoot, ".ioc", ""},
      {Kind::kKeyCreated, Root::kCurrentUser, "SOFTWARE\\A b", ""},
      {Kind::kValueSet, Root::kLocalMachine, "SOFTWARE\\A b", ""},
      {Kind::kValueSet, Root::kUsers, "K\tey%20", "line\nbreak\r100%"},
      {Kind::kValueSet, Root::kCurrentConfig, "K", "C:\\jre\\bin\\java.exe"},
  };
  const std::string text = EncodeRegistryChanges(changes);
  // The inner find reaches the first line feed and the outer one the second, so exactly two lines
  // are compared.
  EXPECT_EQ(text.substr(0, text.find('\n', text.find('\n') + 1) + 1),
            "key\tHKCR\t.ioc\nkey\tHKCU\tSOFTWARE\\A b\n");
  std::vector<RegistryChange> back;
  std::string err;
  ASSERT_TRUE(DecodeRegistryChanges(text, "registryChanges", &back, &err)) << err;
  EXPECT_EQ(back, changes);
  // `back` still holds five changes here, so an empty result shows that decoding replaces the list
  // rather than adding to it.
  ASSERT_TRUE(DecodeRegistryChanges("", "registryChanges", &back, &err)) << err;
  EXPECT_TRUE(back.empty());
}

TEST(RegistryChangesTest, ALineOfAnotherFormIsNamed) {
  // The cases break one rule each: unknown root, missing name field, empty key, cut-off escape,
  // unknown kind.
  const struct {
    const char* text;
    const char* line;
  } cases[] = {
      {"key\tHKXX\tK\n", "line 1 is not a registry change: key\tHKXX\tK"},
      {"key\tHKLM\tK\nvalue\tHKLM\tK\n", "line 2 is not a registry change: value\tHKLM\tK"},
      {"key\tHKLM\t\n", "line 1 is not a registry change: key\tHKLM\t"},
      {"value\tHKLM\tK\tn%4\n", "line 1 is not a registry change: value\tHKLM\tK\tn%4"},
      {"delete\tHKLM\tK\n", "line 1 is not a registry change: delete\tHKLM\tK"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Starts with one element so that a change shows. In the second case a good line is decoded
    // before the bad one, and it must not reach `out`.
    std::vector<RegistryChange> out = {{}};
    std::string err;
    EXPECT_FALSE(DecodeRegistryChanges(c.text, "u.jar: registryChanges", &out, &err));
    EXPECT_EQ(err, std::string("u.jar: registryChanges: ") + c.line);
    EXPECT_EQ(out.size(), 1u) << "untouched on failure";
  }
}

}  // namespace
}  // namespace tarvenix
