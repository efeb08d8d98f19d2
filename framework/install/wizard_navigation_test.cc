// The wizard frame's navigation rules, driven without a display.

#include "framework/install/wizard_navigation.h"

#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvenix {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;
using Move = WizardNavigation::Move;

// A page that notes what the navigation did to it.
class JournalPage : public NavigablePage {
 public:
  bool IsValidated() override {
    calls.push_back("validate");
    return valid;
  }
  void SaveData() override { calls.push_back("save"); }
  void Record() override { calls.push_back("record"); }

  bool valid = true;
  std::vector<std::string> calls;
};

struct QuitCase {
  ConfirmQuitType type;
  bool can_close;
  bool next;
  bool previous;
  bool asks;
};

TEST(WizardNavigationTest, QuitAsksByTheRecordTheRunAndTheButtons) {
  const QuitCase cases[] = {
      // DYNAMIC: only while the run may not close and a way on or back exists.
      {ConfirmQuitType::kDynamic, false, true, true, true},
      {ConfirmQuitType::kDynamic, false, true, false, true},
      {ConfirmQuitType::kDynamic, false, false, true, true},
      {ConfirmQuitType::kDynamic, false, false, false, false},  // failed unpacking
      {ConfirmQuitType::kDynamic, true, true, true, false},     // after unpacking
      {ConfirmQuitType::kDynamic, true, false, false, false},
      // CONFIRM always asks, SILENT never.
      {ConfirmQuitType::kConfirm, true, false, false, true},
      {ConfirmQuitType::kConfirm, false, true, true, true},
      {ConfirmQuitType::kSilent, false, true, true, false},
      {ConfirmQuitType::kSilent, true, false, false, false},
  };
  for (const QuitCase& c : cases) {
    WizardNavigation nav;
    nav.EnterPage(c.type, /*has_previous=*/true, /*is_last=*/false);
    if (!c.next) nav.LockNext();
    if (!c.previous) nav.LockPrevious();
    EXPECT_EQ(nav.QuitAsks(c.can_close), c.asks)
        << ConfirmQuitTypeName(c.type) << " can_close=" << c.can_close << " next=" << c.next
        << " previous=" << c.previous;
  }
}

TEST(WizardNavigationTest, ButtonsFollowThePagePlaceLocksAndBlock) {
  WizardNavigation nav;
  nav.EnterPage(ConfirmQuitType::kDynamic, /*has_previous=*/false, /*is_last=*/false);
  EXPECT_EQ(nav.buttons(), (WizardNavigation::Buttons{false, true, true}));

  nav.EnterPage(ConfirmQuitType::kDynamic, true, /*is_last=*/true);
  EXPECT_EQ(nav.buttons(), (WizardNavigation::Buttons{true, false, true}));

  // A page's locks last until the next page is entered.
  nav.EnterPage(ConfirmQuitType::kDynamic, true, false);
  nav.LockNext();
  nav.LockPrevious();
  EXPECT_EQ(nav.buttons(), (WizardNavigation::Buttons{false, false, true}));
  nav.UnlockNext();
  EXPECT_EQ(nav.buttons(), (WizardNavigation::Buttons{false, true, true}));

  // Blocked input: nothing works, Quit included; released, the locks stand.
  nav.Block();
  EXPECT_EQ(nav.buttons(), (WizardNavigation::Buttons{false, false, false}));
  EXPECT_FALSE(nav.QuitAllowed());
  nav.Release();
  EXPECT_EQ(nav.buttons(), (WizardNavigation::Buttons{false, true, true}));
  EXPECT_TRUE(nav.QuitAllowed());
}

TEST(WizardNavigationTest, NothingButASkipGetsThroughWhileUnpacking) {
  WizardNavigation nav;
  nav.EnterPage(ConfirmQuitType::kDynamic, true, false);
  nav.StartUnpacking();
  // The page's own release at its stop event comes before the worker's end.
  nav.Block();
  nav.Release();
  nav.UnlockNext();
  EXPECT_TRUE(nav.blocked());
  EXPECT_EQ(nav.buttons(), (WizardNavigation::Buttons{false, false, false}));
  EXPECT_FALSE(nav.QuitAllowed());
  JournalPage page;
  EXPECT_EQ(nav.Go(Move::kNext, page), std::nullopt);
  EXPECT_EQ(nav.Go(Move::kPrevious, page), std::nullopt);
  EXPECT_THAT(page.calls, IsEmpty());

  nav.EndUnpacking();
  EXPECT_EQ(nav.buttons(), (WizardNavigation::Buttons{true, true, true}));
  EXPECT_TRUE(nav.QuitAllowed());
  EXPECT_EQ(nav.Go(Move::kNext, page), PageStep::kNext);
}

TEST(WizardNavigationTest, NextValidatesThenSavesThenRecords) {
  WizardNavigation nav;
  nav.EnterPage(ConfirmQuitType::kDynamic, true, false);
  JournalPage page;
  EXPECT_EQ(nav.Go(Move::kNext, page), PageStep::kNext);
  EXPECT_THAT(page.calls, ElementsAre("validate", "save", "record"));

  // Refused: the page stays and keeps its data unsaved.
  JournalPage refusing;
  refusing.valid = false;
  EXPECT_EQ(nav.Go(Move::kNext, refusing), std::nullopt);
  EXPECT_THAT(refusing.calls, ElementsAre("validate"));
}

TEST(WizardNavigationTest, PreviousSavesWithoutValidatingOrRecording) {
  WizardNavigation nav;
  nav.EnterPage(ConfirmQuitType::kDynamic, true, false);
  JournalPage page;
  page.valid = false;
  EXPECT_EQ(nav.Go(Move::kPrevious, page), PageStep::kBack);
  EXPECT_THAT(page.calls, ElementsAre("save"));
  EXPECT_FALSE(nav.forward());
}

TEST(WizardNavigationTest, LockedOrBlockedButtonsDoNothing) {
  // Enter on a page whose Next is locked (the licence not yet accepted) must
  // not pass it, nor may anything get through while unpacking blocks input.
  struct Case {
    const char* what;
    bool lock_next, lock_previous, block;
    Move move;
  };
  const Case cases[] = {
      {"next locked", true, false, false, Move::kNext},
      {"previous locked", false, true, false, Move::kPrevious},
      {"blocked next", false, false, true, Move::kNext},
      {"blocked previous", false, false, true, Move::kPrevious},
  };
  for (const Case& c : cases) {
    WizardNavigation nav;
    nav.EnterPage(ConfirmQuitType::kDynamic, true, false);
    if (c.lock_next) nav.LockNext();
    if (c.lock_previous) nav.LockPrevious();
    if (c.block) nav.Block();
    JournalPage page;
    EXPECT_EQ(nav.Go(c.move, page), std::nullopt) << c.what;
    EXPECT_THAT(page.calls, IsEmpty()) << c.what;
  }
  // The first page has no Previous, the last no Next.
  WizardNavigation nav;
  JournalPage page;
  nav.EnterPage(ConfirmQuitType::kDynamic, /*has_previous=*/false, /*is_last=*/true);
  EXPECT_EQ(nav.Go(Move::kPrevious, page), std::nullopt);
  EXPECT_EQ(nav.Go(Move::kNext, page), std::nullopt);
  EXPECT_THAT(page.calls, IsEmpty());
}

TEST(WizardNavigationTest, SkipFollowsTheDirectionOfTravel) {
  WizardNavigation nav;
  JournalPage first;
  nav.EnterPage(ConfirmQuitType::kDynamic, false, false);
  // At the start the direction is forward: the skipped page is passed and
  // recorded, unvalidated and unsaved.
  EXPECT_EQ(nav.Go(Move::kSkip, first), PageStep::kNext);
  EXPECT_THAT(first.calls, ElementsAre("record"));

  // Coming back with Previous, a skipped page is passed backwards untouched.
  JournalPage later;
  nav.EnterPage(ConfirmQuitType::kDynamic, true, false);
  ASSERT_EQ(nav.Go(Move::kPrevious, later), PageStep::kBack);
  JournalPage skipped;
  nav.EnterPage(ConfirmQuitType::kDynamic, true, false);
  EXPECT_EQ(nav.Go(Move::kSkip, skipped), PageStep::kBack);
  EXPECT_THAT(skipped.calls, IsEmpty());
  EXPECT_FALSE(nav.forward());

  // Backwards onto the first page, which skips: there is nothing before it,
  // so the wizard turns forward again instead of showing it for ever.
  JournalPage first_again;
  nav.EnterPage(ConfirmQuitType::kDynamic, /*has_previous=*/false, false);
  EXPECT_EQ(nav.Go(Move::kSkip, first_again), PageStep::kNext);
  EXPECT_TRUE(nav.forward());

  // A page that skips while it blocks input is still passed.
  JournalPage blocking;
  nav.EnterPage(ConfirmQuitType::kDynamic, true, false);
  nav.Block();
  EXPECT_EQ(nav.Go(Move::kSkip, blocking), PageStep::kNext);
}

TEST(WizardNavigationTest, NextAfterPreviousTravelsForwardAgain) {
  WizardNavigation nav;
  JournalPage page;
  nav.EnterPage(ConfirmQuitType::kDynamic, true, false);
  ASSERT_EQ(nav.Go(Move::kPrevious, page), PageStep::kBack);
  nav.EnterPage(ConfirmQuitType::kDynamic, true, false);
  ASSERT_EQ(nav.Go(Move::kNext, page), PageStep::kNext);
  JournalPage skipped;
  nav.EnterPage(ConfirmQuitType::kDynamic, true, false);
  EXPECT_EQ(nav.Go(Move::kSkip, skipped), PageStep::kNext);
  EXPECT_THAT(skipped.calls, ElementsAre("record"));
}

}  // namespace
}  // namespace tarvenix
