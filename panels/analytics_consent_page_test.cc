/*
 * Checks that constructing the page is enough to set the installer variable and write the
 * preference, and that a store refused by the file system costs only the stored entry and one
 * warning. The results are read back through the fixture, not through the page.
 */
#include "panels/analytics_consent_page.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "common/file_system.h"
#include "panels/analytics_consent.h"
#include "panels/console_page_test_support.h"

namespace tarvenix {
namespace {

using test::PageFixture;

// Building the page is enough: a user who quits on the first page has
// consented all the same.
TEST(AnalyticsConsentPageTest, BuildingThePageRecordsTheConsent) {
  PageFixture f;
  std::string err;
  // An unrelated entry placed in the same node first lets the later check show that recording the
  // consent adds its key without replacing what the node already held.
  ASSERT_TRUE(f.preferences().Put(kAnalyticsPreferencesNode, "TarvenixLicenseTEMP", "v1", &err));
  JavaUserPreferences preferences = f.preferences();
  AnalyticsConsentPage page(f.data().variables, preferences, f.logger);
  EXPECT_EQ(f.data().variables.Get(kAnalyticsVariable), "ENABLED");
  EXPECT_EQ(f.Preference(kAnalyticsLicenceKey), "true");
  EXPECT_EQ(f.Preference("TarvenixLicenseTEMP"), "v1");
  EXPECT_FALSE(page.confirmed());
  EXPECT_TRUE(f.log.empty());
}

TEST(AnalyticsConsentPageTest, AFailingStoreIsLoggedAndTheVariableStillSet) {
  PageFixture f;
  FaultInjectingFileSystem refused(FaultInjectingFileSystem::Op::kMkdir, 0, EACCES);
  // Only the page's preferences use the refusing file system. f.Preference builds its own without
  // it, so nullopt there means the entry was not stored, not that the read was refused.
  JavaUserPreferences preferences =
      JavaUserPreferences::FromProperties(f.data().properties, refused);
  AnalyticsConsentPage page(f.data().variables, preferences, f.logger);
  EXPECT_TRUE(refused.failed());
  EXPECT_EQ(f.data().variables.Get(kAnalyticsVariable), "ENABLED");
  EXPECT_EQ(f.Preference(kAnalyticsLicenceKey), std::nullopt);
  ASSERT_EQ(f.log.size(), 1u);
  EXPECT_TRUE(f.log[0].starts_with("WARNING: Cannot record the analytics consent: ")) << f.log[0];
}

}  // namespace
}  // namespace tarvenix
