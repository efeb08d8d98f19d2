/*
 * Feeds scripted event sequences to an InstallProgressModel and compares the bars, labels and
 * flags it then shows; ShortenToWidth is tested on its own at the end. Unpacking builds a model on
 * the English texts and runs a task as soon as its event returns it. One test holds the tasks back
 * instead, to show which values a task carries with it. Stop is called on the model directly,
 * since it draws at once and returns no task.
 */
#include "panels/install_progress_model.h"

#include <functional>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"

namespace tarvenix {
namespace {

using ::testing::ElementsAre;

// The installer's own texts: "[Finished]", "Error", the labels.
MessageTable Texts() {
  MessageTable messages;
  std::string err;
  EXPECT_TRUE(ParseMessageTable(test::ReadFile(test::SourcePath("resources/langpacks/eng.xml")),
                                "eng.xml", &messages, &err))
      << err;
  return messages;
}

// Ten pixels a character: 44 characters fill the 440 pixels of a 640-pixel
// frame.
double TenPerCharacter(const std::string& text) {
  double chars = 0;
  // A byte of the form 10xxxxxx continues a character and is not counted: the two bytes C3 A9 of
  // "é" add one, for the C3.
  for (char c : text) chars += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
  return 10 * chars;
}

ProgressBarState Bar(int minimum, int maximum, int value, std::string text,
                     bool indeterminate = false) {
  return {minimum, maximum, value, std::move(text), indeterminate};
}

// Runs each event as the page does (counters at once, the visible change
// right after) and notes the overall bar after each.
struct Unpacking {
  // Declared before `model`, which keeps a reference to it: members are built in this order and
  // destroyed in reverse, so the table outlives the model.
  MessageTable messages = Texts();
  InstallProgressModel model{messages, TenPerCharacter, 440};
  std::vector<std::string> overall_texts;

  void Do(const InstallProgressModel::UiTask& task) {
    task();
    overall_texts.push_back(model.overall_bar().text);
  }
};

TEST(InstallProgressModelTest, BeforeAnyEventTheBarsAreEmpty) {
  Unpacking run;
  EXPECT_EQ(run.model.pack_bar(), Bar(0, 0, 0, " "));
  // The unused pack bar carries a single space, the overall bar no text at all; the comparison
  // covers all five fields, so the two must not be mixed up.
  EXPECT_EQ(run.model.overall_bar(), Bar(0, 0, 0, ""));
  EXPECT_EQ(run.model.tip_label(), "Pack installation progress:");
  EXPECT_EQ(run.model.overall_label(), "Overall installation progress:");
  EXPECT_EQ(run.model.operation(), " ");
  EXPECT_TRUE(run.model.operation_enabled());
  EXPECT_FALSE(run.model.validated());
}

// On the overall bar the value trails the text by one: while pack 3 is unpacked it reads "3 / 8"
// with value 2, since only finished packs fill it. The last step, from 7 to 8, is left to Stop.
TEST(InstallProgressModelTest, EightPacksCountUpOnTheOverallBar) {
  Unpacking run;
  run.Do(run.model.Start(8));
  EXPECT_EQ(run.model.overall_bar(), Bar(0, 8, 0, "0 / 8"));
  std::vector<int> values_during_packs;
  for (int k = 1; k <= 8; ++k) {
    run.Do(run.model.NextPack("Pack " + std::to_string(k), k, 3));
    values_during_packs.push_back(run.model.overall_bar().value);
    EXPECT_EQ(run.model.pack_bar(), Bar(0, 3, 0, "Pack " + std::to_string(k)));
    run.Do(run.model.File(2, "/opt/Tarvenix/file" + std::to_string(k)));
  }
  run.model.Stop(/*success=*/true, /*last_page=*/false);

  EXPECT_THAT(values_during_packs, ElementsAre(0, 1, 2, 3, 4, 5, 6, 7));
  // Seventeen texts: one from Start, then two for each of the eight packs, as a file event leaves
  // the text alone. Stop does not go through Do and adds none.
  EXPECT_THAT(run.overall_texts, ElementsAre("0 / 8", "1 / 8", "1 / 8", "2 / 8", "2 / 8", "3 / 8",
                                             "3 / 8", "4 / 8", "4 / 8", "5 / 8", "5 / 8", "6 / 8",
                                             "6 / 8", "7 / 8", "7 / 8", "8 / 8", "8 / 8"));
  EXPECT_EQ(run.model.overall_bar(), Bar(0, 8, 8, "8 / 8"));
  EXPECT_EQ(run.model.pack_bar(), Bar(0, 3, 3, "[Finished]"));
  EXPECT_EQ(run.model.operation(), " ");
  EXPECT_FALSE(run.model.operation_enabled());
  EXPECT_TRUE(run.model.validated());
  EXPECT_TRUE(run.model.next_enabled());
}

// With a single pack the value could only jump from 0 to 1 at the very end, so the bar shows
// activity instead. NextPack must leave that flag set; Stop clears it.
TEST(InstallProgressModelTest, OnePackRunsTheOverallBarIndeterminateUntilTheEnd) {
  Unpacking run;
  run.Do(run.model.Start(1));
  EXPECT_EQ(run.model.overall_bar(), Bar(0, 1, 0, "0 / 1", /*indeterminate=*/true));
  run.Do(run.model.NextPack("Core", 1, 4));
  EXPECT_TRUE(run.model.overall_bar().indeterminate);
  run.model.Stop(true, false);
  EXPECT_EQ(run.model.overall_bar(), Bar(0, 1, 1, "1 / 1", /*indeterminate=*/false));
}

// Where the pack bar stands after each file event of a pack of five entries.
TEST(InstallProgressModelTest, PackBarFollowsFilePositionsAndStopsAtItsEnd) {
  struct Case {
    const char* label;
    std::vector<int> positions;
    int value;
  };
  // The value is the position plus one, capped at the entry count: 1 gives 2, 4 gives 5, and 5
  // gives 5 instead of 6. It follows the position and does not count events, so positions 1 and 3
  // end at 4.
  const Case cases[] = {
      {"no file yet", {}, 0},
      {"first entry", {1}, 2},
      {"a directory skipped", {1, 3}, 4},
      {"the last file but one fills the bar", {4}, 5},
      {"the last file stays at the end", {4, 5}, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Unpacking run;
    run.Do(run.model.Start(2));
    run.Do(run.model.NextPack("Core", 1, 5));
    for (int position : c.positions) run.Do(run.model.File(position, "/opt/T/f"));
    EXPECT_EQ(run.model.pack_bar().value, c.value);
    EXPECT_EQ(run.model.pack_bar().maximum, 5);
  }
}

// How the bars end, from what was sent before the stop event.
TEST(InstallProgressModelTest, StopEventEndsTheBars) {
  struct Case {
    const char* label;
    std::function<void(Unpacking&)> events;
    bool success;
    bool last_page;
    ProgressBarState pack_bar;
    ProgressBarState overall_bar;
    bool next_enabled;
  };
  // Stop fills both bars whatever the outcome; a failure shows in the pack bar's text and in Next.
  // A pack bar whose range is still 0 to 0 gets maximum 1, because an empty range would be drawn
  // empty. The overall bar gets no such treatment and stays at "0 / 0" after Start(0).
  const Case cases[] = {
      {"no pack event at all: the pack bar is shown full",
       [](Unpacking& run) { run.Do(run.model.Start(0)); }, true, false, Bar(0, 1, 1, "[Finished]"),
       Bar(0, 0, 0, "0 / 0"), true},
      {"a pack of directories only: the bar moves only now",
       [](Unpacking& run) {
         run.Do(run.model.Start(1));
         run.Do(run.model.NextPack("Templates", 1, 6));
       },
       true, false, Bar(0, 6, 6, "[Finished]"), Bar(0, 1, 1, "1 / 1"), true},
      {"failure: Error on the pack bar and Next stays locked",
       [](Unpacking& run) {
         run.Do(run.model.Start(8));
         run.Do(run.model.NextPack("Core", 1, 100));
         run.Do(run.model.File(7, "/opt/T/f"));
       },
       false, false, Bar(0, 100, 100, "Error"), Bar(0, 8, 8, "8 / 8"), false},
      {"success on the wizard's last page: nowhere to go",
       [](Unpacking& run) {
         run.Do(run.model.Start(2));
         run.Do(run.model.NextPack("Core", 2, 1));
       },
       true, true, Bar(0, 1, 1, "[Finished]"), Bar(0, 2, 2, "2 / 2"), false},
      {"a pack with no entries",
       [](Unpacking& run) {
         run.Do(run.model.Start(1));
         run.Do(run.model.NextPack("Empty", 1, 0));
       },
       true, false, Bar(0, 1, 1, "[Finished]"), Bar(0, 1, 1, "1 / 1"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    Unpacking run;
    c.events(run);
    EXPECT_FALSE(run.model.validated());
    run.model.Stop(c.success, c.last_page);
    EXPECT_EQ(run.model.pack_bar(), c.pack_bar);
    EXPECT_EQ(run.model.overall_bar(), c.overall_bar);
    EXPECT_DOUBLE_EQ(run.model.pack_bar().Fraction(), 1.0);
    EXPECT_EQ(run.model.next_enabled(), c.next_enabled);
    // True after a failure as well: it tells that the unpacking has ended, while next_enabled
    // depends on how.
    EXPECT_TRUE(run.model.validated());
    EXPECT_FALSE(run.model.operation_enabled());
  }
}

// The unpacker runs ahead of the UI thread: counters change at once, the
// visible changes later and in order, each file task with its own path.
TEST(InstallProgressModelTest, QueuedChangesRunLateAndInOrder) {
  Unpacking run;
  std::vector<InstallProgressModel::UiTask> queue;
  queue.push_back(run.model.Start(3));
  queue.push_back(run.model.NextPack("Core", 1, 10));
  queue.push_back(run.model.File(1, "/opt/T/a"));
  queue.push_back(run.model.File(2, "/opt/T/b"));
  queue.push_back(run.model.NextPack("Help", 2, 4));
  queue.push_back(run.model.File(3, "/opt/T/help/c"));
  EXPECT_EQ(run.model.overall_bar(), Bar(0, 0, 0, ""));  // nothing drawn yet

  queue[0]();
  queue[1]();
  queue[2]();
  // By now all six events have been sent, yet the third task still shows its own path and
  // position, and the second its own entry count. Read from shared counters, they would already be
  // those of "Help".
  EXPECT_EQ(run.model.operation(), "/opt/T/a");
  EXPECT_EQ(run.model.pack_bar(), Bar(0, 10, 2, "Core"));
  for (size_t i = 3; i < queue.size(); ++i) queue[i]();
  EXPECT_EQ(run.model.operation(), "/opt/T/help/c");
  EXPECT_EQ(run.model.pack_bar(), Bar(0, 4, 4, "Help"));
  // The second of three packs is under way: the text names it, the value counts the one before it.
  EXPECT_EQ(run.model.overall_bar(), Bar(0, 3, 1, "2 / 3"));
}

// The events this unpacker never sends on Linux still keep the contract.
TEST(InstallProgressModelTest, MessageSubStepsAndRestart) {
  Unpacking run;
  run.Do(run.model.Start(2));
  run.Do(run.model.NextPack("Core", 1, 10));
  run.Do(run.model.File(1, "/opt/T/a"));
  // A file draws its position plus one, so the bar stood at 2 already. A message draws the step
  // count itself, which goes from 1 to 2 here, and the bar does not move.
  run.Do(run.model.Message("Registering the file types"));
  // The message counts as the second step of the pack.
  EXPECT_EQ(run.model.pack_bar().value, 2);
  EXPECT_EQ(run.model.operation(), "Registering the file types");
  run.Do(run.model.SubSteps(40));
  EXPECT_EQ(run.model.pack_bar().maximum, 40);

  // The second argument goes above the overall bar, the third above the pack bar. One pack makes
  // the overall bar indeterminate again, just as Start(1) does.
  run.Do(run.model.Restart("Verifying", "Overall verification progress:", "Verifying packs:", 1));
  EXPECT_EQ(run.model.overall_label(), "Overall verification progress:");
  EXPECT_EQ(run.model.tip_label(), "Verifying packs:");
  EXPECT_EQ(run.model.overall_bar(), Bar(0, 1, 0, "0 / 1", /*indeterminate=*/true));
  run.Do(run.model.Message("again"));
  EXPECT_EQ(run.model.pack_bar().value, 1);  // the step count started over
}

TEST(ShortenToWidthTest, KeepsTheTailOfWhatDoesNotFit) {
  const std::string fits(44, 'a');
  const std::string long_path = "/home/user/Tarvenix/plugins/" + std::string(60, 'x') + "/end.jar";
  std::string accented;
  for (int i = 0; i < 50; ++i) accented += "\xC3\xA9";  // "é", two bytes each
  struct Case {
    const char* label;
    std::string text;
    std::string shown;
  };
  // Worked through: 45 characters are 450 pixels wide, and 45 * 440 / 450 = 44 are kept, so one is
  // dropped. The long path has 96, and 96 * 440 / 960 is 44 again. The dots are not counted in n.
  // Of the 50 accented characters 44 stay, which is 88 of 100 bytes; a cut counted in bytes would
  // differ.
  const Case cases[] = {
      {"empty", "", ""},
      {"exactly the available width", fits, fits},
      {"one character too wide: rounds back to the whole text but one", fits + "b",
       "..." + (fits + "b").substr(1)},
      {"a long path: its last 44 characters", long_path,
       "..." + long_path.substr(long_path.size() - 44)},
      {"multi-byte characters are counted and kept whole", accented,
       "..." + accented.substr(accented.size() - 2 * 44)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    EXPECT_EQ(ShortenToWidth(c.text, 440, TenPerCharacter), c.shown);
  }
}

// These width functions ignore the text, so the ratio can be chosen freely; at ten pixels a
// character "abc" would simply fit. When n comes out as the full length nothing is cut, and no
// dots may be added.
TEST(ShortenToWidthTest, ATextThatRoundsToItsWholeLengthIsShownWhole) {
  // Three characters in 450 pixels: scaled they are 2.93, rounded 3.
  EXPECT_EQ(ShortenToWidth("abc", 440, [](const std::string&) { return 450.0; }), "abc");
  // ... but 2.4 rounds to 2.
  EXPECT_EQ(ShortenToWidth("abc", 440, [](const std::string&) { return 550.0; }), "...bc");
}

}  // namespace
}  // namespace tarvenix
