/*
 * Drives DynamicVariables::Refresh against a Variables store and checks what is left there: when a
 * value is set again, kept or removed, and how a failed evaluation is reported. The tests build
 * their records with Dynamic and refresh with the logger of a LogCapture, whose lines show what
 * was logged. State carries over between refreshes through the Variables object, so the order of
 * Set and Refresh calls matters.
 */
#include "framework/base/dynamic_variables.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

namespace tarvenix {
namespace {

// A nullopt value leaves r.value at the record's default, which the "no value" case below depends
// on.
DynamicVariableRecord Dynamic(const std::string& name, std::optional<std::string> value,
                              bool checkonce, bool autounset, bool ignorefailure,
                              std::optional<std::string> condition = std::nullopt) {
  DynamicVariableRecord r;
  r.name = name;
  if (value) r.value = PlainValueRecord{value};
  r.checkonce = checkonce;
  r.autounset = autounset;
  r.ignorefailure = ignorefailure;
  r.conditionid = std::move(condition);
  return r;
}

struct LogCapture {
  Logger logger;
  std::vector<std::string> lines;
  LogCapture() {
    // The sink keeps `this`, so a LogCapture must stay where it was built for as long as its
    // logger is used.
    logger.AddSink(LogLevel::kFinest,
                   [this](LogLevel, const std::string& line) { lines.push_back(line); });
  }
};

TEST(DynamicVariablesTest, AValueAPageStoredSurvivesLaterRefreshes) {
  Variables vars;
  vars.Set("AnalyticsCheckboxEnabled", "true");  // from "vars"
  DynamicVariables dynamic({Dynamic("AnalyticsCheckboxEnabled", "true", true, true, true)}, {});
  LogCapture log;
  std::string err;
  ASSERT_TRUE(dynamic.Refresh(vars, log.logger, &err)) << err;
  EXPECT_EQ(vars.Get("AnalyticsCheckboxEnabled"), "true");
  vars.Set("AnalyticsCheckboxEnabled", "false");  // the consent page's choice
  // The record's own value is "true", so any refresh that evaluated and stored it again would undo
  // the "false" set above.
  for (int i = 0; i < 3; ++i) ASSERT_TRUE(dynamic.Refresh(vars, log.logger, &err)) << err;
  EXPECT_EQ(vars.Get("AnalyticsCheckboxEnabled"), "false");
}

TEST(DynamicVariablesTest, WithoutCheckonceEveryRefreshSetsTheValueAgain) {
  Variables vars;
  vars.Set("who", "world");
  DynamicVariables dynamic({Dynamic("greeting", "hello $who", false, false, false)}, {});
  LogCapture log;
  std::string err;
  ASSERT_TRUE(dynamic.Refresh(vars, log.logger, &err)) << err;
  EXPECT_EQ(vars.Get("greeting"), "hello world");
  // Both the result and its input change here. "hello again" therefore proves a fresh evaluation,
  // since putting back the earlier result would give "hello world".
  vars.Set("greeting", "changed");
  vars.Set("who", "again");
  ASSERT_TRUE(dynamic.Refresh(vars, log.logger, &err)) << err;
  EXPECT_EQ(vars.Get("greeting"), "hello again");
}

TEST(DynamicVariablesTest, ConditionsDecideAndAutounsetRemoves) {
  SystemProperties linux_props({{"os.name", "Linux"}});
  Variables vars;
  // Both variables exist beforehand and have a condition that is false on Linux. They differ only
  // in autounset, so that flag alone decides that winonly goes and kept stays.
  vars.Set("winonly", "left from before");
  vars.Set("kept", "left from before");
  DynamicVariables dynamic({Dynamic("winonly", "w", false, true, false, "izpack.windowsinstall"),
                            Dynamic("kept", "k", false, false, false, "izpack.windowsinstall"),
                            Dynamic("linuxonly", "l", false, true, false, "izpack.linuxinstall")},
                           BuiltInConditions(linux_props));
  LogCapture log;
  std::string err;
  ASSERT_TRUE(dynamic.Refresh(vars, log.logger, &err)) << err;
  EXPECT_FALSE(vars.Contains("winonly"));
  EXPECT_EQ(vars.Get("kept"), "left from before");
  EXPECT_EQ(vars.Get("linuxonly"), "l");
}

TEST(DynamicVariablesTest, FailedEvaluationIsAnErrorUnlessIgnored) {
  struct Case {
    const char* label;
    DynamicVariableRecord record;
    std::string why;
  };
  const Case cases[] = {
      {"unknown condition", Dynamic("v", "x", true, true, false, "no.such"),
       "unknown condition 'no.such'"},
      {"no value", Dynamic("v", std::nullopt, true, true, false), "no value"},
  };
  for (const Case& c : cases) {
    std::string expected = "Error evaluating dynamic variable 'v': " + c.why;
    {
      Variables vars;
      DynamicVariables dynamic({c.record}, BuiltInConditions(SystemProperties()));
      LogCapture log;
      std::string err;
      EXPECT_FALSE(dynamic.Refresh(vars, log.logger, &err)) << c.label;
      EXPECT_EQ(err, expected) << c.label;
    }
    {
      DynamicVariableRecord ignored = c.record;
      ignored.ignorefailure = true;
      Variables vars;
      vars.Set("v", "before");
      // The records have autounset on, yet "v" must keep "before": an ignored failure does not
      // count as a false condition. The second record shows that the refresh goes on past the
      // failed one.
      DynamicVariables dynamic({ignored, Dynamic("after", "runs", false, false, false)},
                               BuiltInConditions(SystemProperties()));
      LogCapture log;
      std::string err;
      EXPECT_TRUE(dynamic.Refresh(vars, log.logger, &err)) << c.label << ": " << err;
      EXPECT_EQ(vars.Get("v"), "before") << c.label;
      EXPECT_EQ(vars.Get("after"), "runs") << c.label;
      EXPECT_THAT(log.lines, ::testing::Contains("WARNING: " + expected)) << c.label;
    }
  }
}

}  // namespace
}  // namespace tarvenix
