/*
 * Runs the acceptance box against resources and a preferences store supplied by a page fixture,
 * then reads the stored key back through that fixture. The cases go from the texts and their
 * fallbacks, through ticks over different stored values, to a version that is not recorded and a
 * store that cannot be written. The box, the stored value and the log are checked apart, since a
 * failed write leaves the box ticked, the value old and one line in the log.
 */
#include "panels/licence_agreement.h"

#include <cerrno>

#include <gtest/gtest.h>

#include "common/file_system.h"
#include "panels/console_page_test_support.h"
#include "panels/licence_record.h"

namespace tarvenix {
namespace {

using test::PageFixture;

constexpr char kVersion[] = "Tarvenix.6.18.1";

PageFixture LicenceFixture() {
  return PageFixture({{"resources/LicencePanel.licence", "DOC-1 rev 2\r\n\r\nTHE TERMS\r\n"},
                      {"resources/licenceVersion.txt", kVersion}});
}

TEST(LicenceAgreementTest, ReadsTheTextsOnceWithTheirFallbacks) {
  PageFixture f = LicenceFixture();
  LicenceAgreement licence(f.data().resources);
  EXPECT_EQ(licence.text(), "DOC-1 rev 2\r\n\r\nTHE TERMS\r\n");
  EXPECT_EQ(licence.version(), kVersion);

  PageFixture empty;
  LicenceAgreement missing(empty.data().resources);
  EXPECT_EQ(missing.text(), "Error : could not load the licence text !");
  EXPECT_EQ(missing.version(), "Error : could not load the licence version !");
}

// Ticking the box records the version; clearing it, showing the page again
// or quitting never takes it back, and each version is stored once.
TEST(LicenceAgreementTest, TickingRecordsTheVersionOnce) {
  struct Case {
    const char* label;
    // Unset means the key is absent, which the merge treats like an empty value.
    std::optional<std::string> stored;
    std::vector<bool> ticks;  // the box's changes, in order
    std::optional<std::string> expected;
  };
  // In the "ticked, cleared, ticked" row the first true stores the version, a false returns before
  // the store, and the second true finds the version already a member, so one copy remains.
  const Case cases[] = {
      {"nothing stored", std::nullopt, {true}, kVersion},
      {"an empty value", "", {true}, kVersion},
      {"an older version", "Tarvenix.6.17.0", {true}, "Tarvenix.6.17.0,Tarvenix.6.18.1"},
      {"already there", "Tarvenix.6.18.1,Other.1", {true}, "Tarvenix.6.18.1,Other.1"},
      {"ticked, cleared, ticked", std::nullopt, {true, false, true, false}, kVersion},
      {"never ticked", "Tarvenix.6.17.0", {false}, "Tarvenix.6.17.0"},
  };
  for (const Case& c : cases) {
    PageFixture f = LicenceFixture();
    JavaUserPreferences preferences = f.preferences();
    std::string err;
    if (c.stored) {
      ASSERT_TRUE(preferences.Put(kAnalyticsPreferencesNode, kLicenceTempKey, *c.stored, &err))
          << err;
    }
    LicenceAgreement licence(f.data().resources);
    for (bool tick : c.ticks) {
      licence.SetAccepted(tick, preferences, f.logger);
      EXPECT_EQ(licence.accepted(), tick) << c.label;
    }
    // Comes before the stored value is read, so the check below also shows that a new showing
    // leaves the record alone.
    licence.Reset();
    EXPECT_FALSE(licence.accepted()) << c.label;
    EXPECT_EQ(f.Preference(kLicenceTempKey), c.expected) << c.label;
    // The message is evaluated only when the check fails, and then log[0] exists.
    EXPECT_TRUE(f.log.empty()) << c.label << ": " << f.log[0];
  }
}

TEST(LicenceAgreementTest, AnUnreadableVersionIsNotRecorded) {
  // Without licenceVersion.txt the version is the fallback text, which RecordLicenceVersion skips
  // while still reporting success.
  PageFixture f({{"resources/LicencePanel.licence", "terms"}});
  JavaUserPreferences preferences = f.preferences();
  LicenceAgreement licence(f.data().resources);
  licence.SetAccepted(true, preferences, f.logger);
  EXPECT_TRUE(licence.accepted());
  EXPECT_EQ(f.Preference(kLicenceTempKey), std::nullopt);
}

TEST(LicenceAgreementTest, AFailingStoreIsLoggedAndTheBoxStillOpensTheWay) {
  PageFixture f = LicenceFixture();
  std::string err;
  ASSERT_TRUE(f.preferences().Put(kAnalyticsPreferencesNode, kLicenceTempKey, "Old.1", &err))
      << err;
  // The seeding above goes through the fixture's own store, since writes through this one fail
  // with ENOSPC.
  FaultInjectingFileSystem full_disk(FaultInjectingFileSystem::Op::kWrite, 0, ENOSPC);
  JavaUserPreferences preferences =
      JavaUserPreferences::FromProperties(f.data().properties, full_disk);
  LicenceAgreement licence(f.data().resources);
  licence.SetAccepted(true, preferences, f.logger);
  EXPECT_TRUE(full_disk.failed());
  EXPECT_TRUE(licence.accepted());
  EXPECT_EQ(f.Preference(kLicenceTempKey), "Old.1");
  ASSERT_EQ(f.log.size(), 1u);
  EXPECT_TRUE(
      f.log[0].starts_with("INFO: While managing licences for analytics, exception caught: "))
      << f.log[0];
}

}  // namespace
}  // namespace tarvenix
