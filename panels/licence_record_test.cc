/*
 * Checks the merge as a pure function over a table, then the record through a store in a temporary
 * home directory. The store tests call RecordLicenceVersion and look at what is stored afterwards,
 * not just at the return value. A skipped version and a refused one differ in their results: true
 * with nothing written, against false with an error text.
 */
#include "panels/licence_record.h"

#include <filesystem>

#include <gtest/gtest.h>

#include "common/test_support.h"

namespace tarvenix {
namespace {

constexpr char kVersion[] = "Tarvenix.6.18.1";

TEST(LicenceRecordTest, MergesTheVersionIntoTheStoredSet) {
  struct Case {
    std::optional<std::string> stored;
    std::string merged;
  } cases[] = {
      {std::nullopt, "Tarvenix.6.18.1"},
      {"", "Tarvenix.6.18.1"},
      {"Tarvenix.6.17.0", "Tarvenix.6.17.0,Tarvenix.6.18.1"},
      {"Tarvenix.6.18.1", "Tarvenix.6.18.1"},
      {"A,Tarvenix.6.18.1,B", "A,Tarvenix.6.18.1,B"},
      {"A,A,B,A", "A,B,Tarvenix.6.18.1"},
      // Empty pieces: inner and leading ones are members (once), trailing ones
      // are not pieces at all.
      {"A,,B", "A,,B,Tarvenix.6.18.1"},
      {"A,,B,,C", "A,,B,C,Tarvenix.6.18.1"},
      {",A", ",A,Tarvenix.6.18.1"},
      {"A,", "A,Tarvenix.6.18.1"},
      {"A,,,", "A,Tarvenix.6.18.1"},
      {",", "Tarvenix.6.18.1"},
      {" A , B", " A , B,Tarvenix.6.18.1"},
  };
  for (const Case& c : cases) {
    // Names the failing row by its stored text; "(absent)" keeps a missing value apart from an
    // empty one.
    SCOPED_TRACE(c.stored.value_or("(absent)"));
    EXPECT_EQ(MergeLicenceVersions(c.stored, kVersion), c.merged);
  }
}

TEST(LicenceRecordTest, RecordsInTheStoreKeepingOtherKeys) {
  test::TempDir home;
  JavaUserPreferences store(home.path(), "user");
  std::string err;

  // No version to record: the store is not touched at all.
  ASSERT_TRUE(RecordLicenceVersion(store, "", &err)) << err;
  ASSERT_TRUE(RecordLicenceVersion(store, kUnreadableLicenceVersion, &err)) << err;
  // Both calls return before Update, so the store's tree has not been created.
  EXPECT_FALSE(std::filesystem::exists(store.tree()));

  ASSERT_TRUE(store.Put(kAnalyticsPreferencesNode, kLicenceTempKey, "Tarvenix.6.17.0", &err));
  // The key without the suffix is a neighbour in the same node and must come through unchanged.
  ASSERT_TRUE(store.Put(kAnalyticsPreferencesNode, "TarvenixLicense", "Tarvenix.6.17.0", &err));
  ASSERT_TRUE(RecordLicenceVersion(store, kVersion, &err)) << err;
  // The second call finds the version already a member, so the value must not grow.
  ASSERT_TRUE(RecordLicenceVersion(store, kVersion, &err)) << err;

  PreferenceEntries entries;
  ASSERT_TRUE(store.Read(kAnalyticsPreferencesNode, &entries, &err)) << err;
  EXPECT_EQ(entries, PreferenceEntries({{"TarvenixLicense", "Tarvenix.6.17.0"},
                                        {kLicenceTempKey, "Tarvenix.6.17.0,Tarvenix.6.18.1"}}));
}

TEST(LicenceRecordTest, AFailingStoreKeepsTheStoredValue) {
  test::TempDir home;
  JavaUserPreferences store(home.path(), "user");
  std::string err;
  ASSERT_TRUE(store.Put(kAnalyticsPreferencesNode, kLicenceTempKey, "Tarvenix.6.17.0", &err));
  // A version the store cannot carry: the merge fails as a whole.
  EXPECT_FALSE(RecordLicenceVersion(store, "Tarvenix\x01", &err));
  EXPECT_NE(err, "");
  // The old value shows that nothing of the refused merge was kept.
  EXPECT_EQ(store.Get(kAnalyticsPreferencesNode, kLicenceTempKey, &err), "Tarvenix.6.17.0");
}

}  // namespace
}  // namespace tarvenix
