// The parts every mode shares (form names, listeners, page sequence) and the
// console and unattended drivers, with pages faked by the test.

#include <functional>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "framework/console/scripted_console.h"
#include "framework/console/stream_prompt.h"
#include "framework/files/answer_file.h"
#include "framework/files/properties_file.h"
#include "framework/install/automated_installer.h"
#include "framework/install/console_installer.h"
#include "framework/install/listener_factory.h"
#include "framework/install/panel_registry.h"
#include "framework/install/startup_archive_test_support.h"

namespace tarvenix {
namespace {

using ::testing::ElementsAre;

// Fixes both the candidate names and their order, because a lookup settles on the first candidate
// that is registered. A longer name ending in Panel has a form with Console placed before that
// ending, tried first; a.Hello lacks the ending and the bare name Panel has nothing in front of
// it, so both get only the two suffixed names.
TEST(PanelRegistryTest, FormNamesFollowTheGraphicalClass) {
  EXPECT_THAT(ConsoleFormCandidates("com.bv.lumivane.install.QXTargetPanel"),
              ElementsAre("com.bv.lumivane.install.QXTargetConsolePanel",
                          "com.bv.lumivane.install.QXTargetPanelConsole",
                          "com.bv.lumivane.install.QXTargetPanelConsoleHelper"));
  EXPECT_THAT(ConsoleFormCandidates("a.Hello"),
              ElementsAre("a.HelloConsole", "a.HelloConsoleHelper"));
  EXPECT_THAT(ConsoleFormCandidates("Panel"), ElementsAre("PanelConsole", "PanelConsoleHelper"));
  EXPECT_THAT(AutomationFormCandidates("com.bv.lumivane.install.QXShortcutPanel"),
              ElementsAre("com.bv.lumivane.install.QXShortcutPanelAutomation",
                          "com.bv.lumivane.install.QXShortcutPanelAutomationHelper"));

  PanelRegistry registry;
  // The factories are looked up but not called here, so returning null from them does no harm.
  auto console = [](InstallerContext&, const PanelRecord&) { return nullptr; };
  registry.RegisterConsole("x.QXInstallPanelConsoleHelper", console);
  registry.RegisterConsole("x.QXInstallConsolePanel", console);
  registry.RegisterAutomation("x.QXInstallPanelAutomationHelper",
                              [](InstallerContext&, const PanelRecord&) { return nullptr; });
  std::string found;
  // Two console forms are registered for this page, the helper first. The lookup still finds
  // QXInstallConsolePanel, which shows that the candidate order decides and not the order of
  // registration.
  ASSERT_NE(registry.FindConsole("x.QXInstallPanel", &found), nullptr);
  EXPECT_EQ(found, "x.QXInstallConsolePanel");
  ASSERT_NE(registry.FindAutomation("x.QXInstallPanel", &found), nullptr);
  EXPECT_EQ(found, "x.QXInstallPanelAutomationHelper");
  EXPECT_EQ(registry.FindConsole("x.Other", &found), nullptr);
}

// A listener that only records that it was made.
class NamedListener : public InstallerListener {
 public:
  // Inside the parentheses, name is the parameter; the member of the same name is what gets
  // initialised.
  explicit NamedListener(std::string name) : name(std::move(name)) {}
  bool Initialise(std::string*) override { return true; }
  bool IsFileListener() override { return false; }
  std::string name;
};

// Keeps an absent constraint list (nullopt) apart from an empty one, as the records do. The test
// below expects both to mean that the listener applies on any system.
CustomDataRecord Listener(int32_t type, const std::string& name,
                          std::optional<std::vector<OsModelRecord>> os) {
  CustomDataRecord r;
  r.type = type;
  r.listener_name = name;
  r.os_constraints = std::move(os);
  return r;
}

TEST(ListenerFactoryTest, ListenersOfThisSystemInListOrder) {
  const OsModelRecord windows = test::FamilyConstraint("windows");
  const OsModelRecord unix_family = test::FamilyConstraint("unix");
  // Three records must drop out on Linux: the uninstaller jar and the uninstaller listener because
  // of their type, the registry listener because of its windows constraint. The remaining three
  // cover an empty list, a matching family and no list at all.
  std::vector<CustomDataRecord> custom = {
      Listener(kCustomDataUninstallerJar, "", std::nullopt),
      Listener(kCustomDataInstallerListener, "RegistryInstallerListener",
               std::vector<OsModelRecord>{windows}),
      Listener(kCustomDataInstallerListener, "InstallChecker", std::vector<OsModelRecord>{}),
      Listener(kCustomDataUninstallerListener, "UninstallChecker", std::vector<OsModelRecord>{}),
      Listener(kCustomDataInstallerListener, "UnixOnly", std::vector<OsModelRecord>{unix_family}),
      Listener(kCustomDataInstallerListener, "NoConstraints", std::nullopt),
  };
  ListenerFactory factory;
  // UninstallChecker gets a factory although it must not be made, so its absence from the result
  // is due to its record type. RegistryInstallerListener gets none, which the Windows half of the
  // test relies on.
  for (const char* name : {"InstallChecker", "UnixOnly", "NoConstraints", "UninstallChecker"}) {
    factory.Register(name,
                     [name](InstallerContext&) { return std::make_unique<NamedListener>(name); });
  }
  InstallData data;
  Logger logger;
  InstallerContext context;
  context.data = &data;
  context.logger = &logger;

  data.properties = SystemProperties({{"os.name", "Linux"}});
  std::vector<std::unique_ptr<InstallerListener>> made;
  std::string err;
  ASSERT_TRUE(CreateInstallerListeners(custom, factory, context, &made, &err)) << err;
  std::vector<std::string> names;
  // The cast holds because every factory registered above makes a NamedListener.
  for (auto& l : made) names.push_back(static_cast<NamedListener&>(*l).name);
  EXPECT_THAT(names, ElementsAre("InstallChecker", "UnixOnly", "NoConstraints"));

  // On Windows the registry listener applies, and this build has none.
  data.properties = SystemProperties({{"os.name", "Windows 10"}});
  // The vector still holds the listeners of the first call, so only the result and the message are
  // checked here.
  EXPECT_FALSE(CreateInstallerListeners(custom, factory, context, &made, &err));
  EXPECT_EQ(err, "Unknown installer listener: RegistryInstallerListener");
}

// A page form whose behaviour the test gives as a function.
class FakeConsolePage : public ConsolePanel {
 public:
  using Body = std::function<bool(InstallData&, Console*)>;
  explicit FakeConsolePage(Body body) : body_(std::move(body)) {}
  // The body receives the console in an interactive run and null in a properties run, which lets
  // it tell the two apart. A body that prints must therefore not be used in properties mode.
  bool Run(InstallData& data, Console& console) override { return body_(data, &console); }
  bool RunWithProperties(InstallData& data, const std::map<std::string, std::string>&) override {
    return body_(data, nullptr);
  }
  // Offers a single key as a pair of default value and description; the template test expects both
  // back in the written file.
  bool GenerateOptions(InstallData&, OptionsTemplate* tmpl) override {
    (*tmpl)["INSTALL_PATH"] = {"/opt/x", "where to install"};
    return true;
  }

 private:
  Body body_;
};

class FakeAutomation : public PanelAutomation {
 public:
  using Body = std::function<bool(InstallData&, const pugi::xml_node&, std::string*)>;
  explicit FakeAutomation(Body body) : body_(std::move(body)) {}
  void CreateInstallationRecord(InstallData&, pugi::xml_node&) override {}
  bool RunAutomated(InstallData& data, const pugi::xml_node& root, std::string* err) override {
    return body_(data, root, err);
  }
  // Stores each option under a prefix, so that a body can see in the variables what was passed and
  // that it arrived before the page ran: INSTALL_PATH=/o becomes override.INSTALL_PATH with the
  // value /o.
  void ProcessOptions(InstallData& data, const std::map<std::string, std::string>& o) override {
    for (const auto& [k, v] : o) data.variables.Set("override." + k, v);
  }

 private:
  Body body_;
};

// An installer run over pages "a" (QXAPanel), "b" (QXBPanel) and "c"
// (QXCPanel), with the dynamic variable AnalyticsCheckboxEnabled (checkonce).
struct DriverFixture {
  // The context, the log sink and the registered factories point into this object, so it has to
  // stay where it was constructed for as long as they are used.
  InstallData data;
  Logger logger;
  std::vector<std::string> log;
  ExitRequest exit;
  StreamPrompt prompt{-1};
  InstallerContext context;
  PanelRegistry registry;
  DynamicVariables dynamic;
  std::unique_ptr<PageSequence> sequence;
  std::vector<std::string> trail;  // pages run, in order

  DriverFixture() {
    // Lines reach the sink with their level in front, as in "INFO: No console form ...", so tests
    // match on the text including that prefix.
    logger.AddSink(LogLevel::kFinest, [this](LogLevel, const std::string& l) { log.push_back(l); });
    data.properties = SystemProperties({{"os.name", "Linux"}});
    data.panels = {PanelRecord(), PanelRecord(), PanelRecord()};
    const char* ids[] = {"a", "b", "c"};
    // For i = 1 this gives the id "b" and the class x.QXBPanel, whose preferred console form is
    // x.QXBConsolePanel. The tests register their fakes under names derived this way.
    for (int i = 0; i < 3; ++i) {
      data.panels[i].panel_id = ids[i];
      data.panels[i].class_name = std::string("x.QX") + static_cast<char>('A' + i) + "Panel";
    }
    data.messages.Set("ConsoleInstaller.success", "[ Console installation finished ]");
    data.messages.Set("ConsoleInstaller.failed", "[ Console installation failed ]");
    data.messages.Set("AutomatedInstaller.start", "[ Unattended installation started ]");
    data.messages.Set("AutomatedInstaller.success", "[ Unattended installation finished ]");
    data.messages.Set("AutomatedInstaller.failed", "[ Unattended installation failed ]");
    // The variable starts as true and the dynamic one below also yields true. With checkonce set,
    // a page that stores false must not see it turned back on later pages.
    data.variables.Set("AnalyticsCheckboxEnabled", "true");
    context.data = &data;
    context.logger = &logger;
    context.exit = &exit;
    context.prompt = &prompt;
    DynamicVariableRecord d;
    d.name = "AnalyticsCheckboxEnabled";
    d.checkonce = d.autounset = d.ignorefailure = true;
    d.value = PlainValueRecord{"true"};
    dynamic = DynamicVariables({d}, BuiltInConditions(data.properties));
    // Comes last because the sequence is built from the context and the dynamic variables, which
    // have to be filled in by then.
    sequence = std::make_unique<PageSequence>(context, dynamic, BuiltInConditions(data.properties));
  }

  // Within this struct the method hides the class Console, which is why the lambda below has to
  // write tarvenix::Console.
  void Console(const std::string& page_class, FakeConsolePage::Body body) {
    registry.RegisterConsole(
        page_class, [this, page_class, body](InstallerContext&, const PanelRecord& panel) {
          // The id is copied out of the record, so the page does not depend on the record staying
          // alive. It is dereferenced unchecked: each panel needs a panel_id.
          return std::make_unique<FakeConsolePage>(
              [this, body, id = *panel.panel_id](InstallData& d, tarvenix::Console* c) {
                // Recorded before the body runs, so a page that refuses appears in the trail too.
                trail.push_back(id);
                return body(d, c);
              });
        });
  }
  // Registers an unattended form in the same way and with the same trail. The two kinds are
  // registered separately, so a page may have one, both or neither.
  void Automation(const std::string& page_class, FakeAutomation::Body body) {
    registry.RegisterAutomation(
        page_class, [this, body](InstallerContext&, const PanelRecord& panel) {
          return std::make_unique<FakeAutomation>(
              [this, body, id = *panel.panel_id](InstallData& d, const pugi::xml_node& n,
                                                 std::string* err) {
                trail.push_back(id);
                return body(d, n, err);
              });
        });
  }
};

// Ignores both arguments, so it also works where the console is null.
FakeConsolePage::Body Succeed() {
  return [](InstallData&, Console*) { return true; };
}

// The walk the drivers share, driven by scripted steps: pages are visited
// where the steps lead, and only pages that take part and have a form of the
// kind walked are visited at all.
TEST(PageSequenceTest, WalkFollowsTheStepsOfItsVisitor) {
  struct Case {
    const char* label;
    std::vector<PageStep> steps;  // the visitor's answers in order, then kNext
    WalkEnd end;
    std::vector<std::string> visits;
  };
  const PageStep kNext = PageStep::kNext, kBack = PageStep::kBack, kStop = PageStep::kStop;
  // In the third case the visits are a, b, c, then back to b and a. The fifth answer is back on
  // the first page, which shows a once more instead of ending the walk; the script has then run
  // out and kNext leads through b and c.
  const Case cases[] = {
      {"every page passes", {}, WalkEnd::kLastPagePassed, {"a", "b", "c"}},
      {"back from the second page and on again",
       {kNext, kBack},
       WalkEnd::kLastPagePassed,
       {"a", "b", "a", "b", "c"}},
      {"back twice, then back from the first page shows it again",
       {kNext, kNext, kBack, kBack, kBack},
       WalkEnd::kLastPagePassed,
       {"a", "b", "c", "b", "a", "a", "b", "c"}},
      {"stop", {kNext, kStop}, WalkEnd::kStopped, {"a", "b"}},
      {"stop after going back", {kNext, kBack, kStop}, WalkEnd::kStopped, {"a", "b", "a"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A fresh fixture for each case keeps the position and variables of one walk out of the next.
    DriverFixture f;
    for (const char* name : {"x.QXAConsolePanel", "x.QXBConsolePanel", "x.QXCConsolePanel"}) {
      f.Console(name, Succeed());
    }
    std::vector<std::string> visits;
    std::string err;
    const WalkEnd end = f.sequence->Walk<ConsolePanel>(
        f.registry,
        [&](const PageForm<ConsolePanel>& form) {
          // The visit is added before the answer is chosen, so visit n takes steps[n - 1]. With
          // two steps, the third visit finds size 3 above 2 and gets kNext, which carries a short
          // script on to the last page.
          visits.push_back(*form.panel.panel_id);
          return visits.size() <= c.steps.size() ? c.steps[visits.size() - 1] : kNext;
        },
        &err);
    EXPECT_EQ(end, c.end) << err;
    EXPECT_EQ(visits, c.visits);
  }

  // Another kind of form: only the page that has one is visited.
  DriverFixture f;
  // Page a has only a console form and c has no form at all, so a walk over unattended forms can
  // show nothing but b.
  f.Console("x.QXAConsolePanel", Succeed());
  f.Automation("x.QXBPanelAutomation",
               [](InstallData&, const pugi::xml_node&, std::string*) { return true; });
  std::vector<std::string> visits;
  std::string err;
  EXPECT_EQ(f.sequence->Walk<PanelAutomation>(
                f.registry,
                [&](const PageForm<PanelAutomation>& form) {
                  // The form name is the registered class that was found, not the class of the
                  // panel.
                  visits.push_back(form.form_name);
                  return kNext;
                },
                &err),
            WalkEnd::kLastPagePassed);
  EXPECT_THAT(visits, ElementsAre("x.QXBPanelAutomation"));
}

TEST(PageSequenceTest, WalkSkipsPagesWhoseConditionFailsAndStopsOnOneItCannotDecide) {
  DriverFixture f;
  for (const char* name : {"x.QXAConsolePanel", "x.QXBConsolePanel", "x.QXCConsolePanel"}) {
    f.Console(name, Succeed());
  }
  // With os.name set to Linux the first condition is false, so page a is passed over without an
  // error. The third names a condition nobody defined, which must fail the walk rather than count
  // as false.
  f.data.panels[0].condition = "izpack.windowsinstall";
  f.data.panels[2].condition = "no.such.condition";
  std::vector<std::string> visits;
  std::string err;
  EXPECT_EQ(f.sequence->Walk<ConsolePanel>(
                f.registry,
                [&](const PageForm<ConsolePanel>& form) {
                  visits.push_back(*form.panel.panel_id);
                  return PageStep::kNext;
                },
                &err),
            WalkEnd::kFailed);
  // Page b was still visited, so the conditions are decided as the walk reaches each page and not
  // all beforehand.
  EXPECT_THAT(visits, ElementsAre("b"));
  EXPECT_EQ(err, "Cannot decide the condition of panel c: unknown condition 'no.such.condition'");
}

TEST(ConsoleInstallerTest, PagesRunInOrderAndUnregisteredOnesAreSkipped) {
  DriverFixture f;
  // Page b is left without a console form, which must cost it only its turn: the run goes on to c
  // and still ends with status 0.
  f.Console("x.QXAConsolePanel", [](InstallData& d, Console* c) {
    c->Println("page a");
    d.variables.Set("AnalyticsCheckboxEnabled", "false");  // what the consent page stores
    return true;
  });
  // Registered under the last of the three candidate names, so the run has to try them all before
  // it finds this form.
  f.Console("x.QXCPanelConsoleHelper", [](InstallData& d, Console* c) {
    // An unset variable would print as "?", which keeps a lost value distinguishable from the
    // false that page a stored.
    c->Println("page c sees " + d.variables.Get("AnalyticsCheckboxEnabled").value_or("?"));
    return true;
  });
  ScriptedConsole console;
  EXPECT_EQ(ConsoleInstaller(f.context, f.registry, *f.sequence, console).Run(), 0);
  EXPECT_THAT(f.trail, ElementsAre("a", "c"));
  EXPECT_THAT(console.OutputLines(),
              ElementsAre("page a", "page c sees false", "[ Console installation finished ]"));
  EXPECT_THAT(f.log,
              ::testing::Contains("INFO: No console form for panel x.QXBPanel; page skipped"));
}

TEST(ConsoleInstallerTest, ARefusingPageEndsTheRunWithItsStatus) {
  struct Case {
    const char* label;
    // Without a value the page just returns false and asks for no particular exit status.
    std::optional<int> requested;
    std::string message;
    int status;
    std::vector<std::string> last_lines;
  };
  // A refusal with no request counts as a failure with status 1. A requested 0 is a cancel: its
  // message is printed if there is one, and the failure line is not. A requested 4 is passed on as
  // the status, again with the failure line.
  const Case cases[] = {
      {"failed page", std::nullopt, "", 1, {"[ Console installation failed ]"}},
      {"user quit", 0, "Quit pressed", 0, {"Quit pressed"}},
      {"cancel without a word", 0, "", 0, {}},
      {"unpacking failed", 4, "", 4, {"[ Console installation failed ]"}},
  };
  for (const Case& c : cases) {
    DriverFixture f;
    f.Console("x.QXAConsolePanel", Succeed());
    f.Console("x.QXBConsolePanel", [&](InstallData&, Console*) {
      // The request has to be made before returning false, since the return value ends the run and
      // the request supplies its status and message.
      if (c.requested) f.exit.Request(*c.requested, c.message);
      return false;
    });
    f.Console("x.QXCConsolePanel", Succeed());
    ScriptedConsole console;
    EXPECT_EQ(ConsoleInstaller(f.context, f.registry, *f.sequence, console).Run(), c.status)
        << c.label;
    // Page c has a form as well, so its absence shows that the run stopped at b.
    EXPECT_THAT(f.trail, ElementsAre("a", "b")) << c.label;
    EXPECT_EQ(console.OutputLines(), c.last_lines) << c.label;
  }
}

TEST(ConsoleInstallerTest, PagesOfAnotherSystemAreLeftOut) {
  DriverFixture f;
  // All three pages have console forms here, so b can be missing from the trail only because the
  // windows constraint does not match Linux.
  f.data.panels[1].os_constraints = {test::FamilyConstraint("windows")};
  for (const char* name : {"x.QXAConsolePanel", "x.QXBConsolePanel", "x.QXCConsolePanel"}) {
    f.Console(name, Succeed());
  }
  ScriptedConsole console;
  EXPECT_EQ(ConsoleInstaller(f.context, f.registry, *f.sequence, console).Run(), 0);
  EXPECT_THAT(f.trail, ElementsAre("a", "c"));
}

TEST(ConsoleInstallerTest, PropertiesModeAndTemplate) {
  DriverFixture f;
  // Succeeds only when it is given no console, so status 0 also proves that the page was entered
  // through RunWithProperties.
  f.Console("x.QXAConsolePanel", [](InstallData&, Console* c) { return c == nullptr; });
  ScriptedConsole console;
  EXPECT_EQ(ConsoleInstaller(f.context, f.registry, *f.sequence, console)
                .RunWithProperties({{"INSTALL_PATH", "/x"}}),
            0);
  test::TempDir dir;
  EXPECT_EQ(ConsoleInstaller(f.context, f.registry, *f.sequence, console)
                .WriteOptionsTemplate(dir.Path("t.properties")),
            0);
  // The comment line carries the description and the default, and the line below it assigns that
  // same default, so the template can be used as it stands.
  EXPECT_EQ(test::ReadFile(dir.Path("t.properties")),
            "#INSTALL_PATH: where to install (default: /opt/x)\nINSTALL_PATH=/opt/x\n");
  // The parent directory does not exist and is not created for the template; the call reports
  // failure through status 1.
  EXPECT_EQ(ConsoleInstaller(f.context, f.registry, *f.sequence, console)
                .WriteOptionsTemplate(dir.Path("missing/t.properties")),
            1);
}

TEST(OptionsTemplateTest, EachKeyUnderItsCommentAndReadBackAsWritten) {
  // Each value is a pair of default and description. The bytes C3 A9 are one character in UTF-8,
  // U+00E9, and the description contains a line break; both need special handling in the output.
  const OptionsTemplate keys = {{"B", {"", "nothing offered"}},
                                {"A KEY", {"/opt/\xc3\xa9 #1", "a path\nover two lines"}}};
  const std::string text = FormatOptionsTemplate(keys);
  // The keys come out sorted, although B was listed first. Each line of a description gets its own
  // #, since a bare second line would be read as a key. The # of the value is escaped in the
  // assignment but not in the comment, and an empty default is shown as none.
  EXPECT_EQ(text,
            "#A KEY: a path\n#over two lines (default: /opt/\\u00E9 #1)\n"
            "A\\ KEY=/opt/\\u00E9 \\#1\n"
            "\n"
            "#B: nothing offered (default: none)\nB=\n");
  PropertiesFile read;
  std::string err;
  ASSERT_TRUE(PropertiesFile::Parse(text, "t", &read, &err)) << err;
  // Reading the text back must undo the escapes in both key and value, and the comment lines must
  // add no keys.
  EXPECT_EQ(read.ToMap(),
            (std::map<std::string, std::string>{{"A KEY", "/opt/\xc3\xa9 #1"}, {"B", ""}}));
}

TEST(OptionsTemplateTest, KeysNoPageReadsAreNamedWithTheOnesRead) {
  // Only the key names matter for the warning, so their defaults and descriptions are left empty.
  const OptionsTemplate read = {{"INSTALL_PATH", {}}, {"MODE", {}}};
  struct Case {
    std::vector<std::string> keys;
    OptionsTemplate read;
    std::string warning;
  };
  // An empty result means there is nothing to warn about, as when no keys are set. Keys that are
  // read are not listed among the offenders, so the third case names INSTAL_PATH alone. Matching
  // respects case, which makes install_path unread although INSTALL_PATH is known, and an empty
  // set of read keys is spelled out as none.
  const Case cases[] = {
      {{"INSTALL_PATH"}, read, ""},
      {{}, read, ""},
      {{"INSTAL_PATH", "INSTALL_PATH"},
       read,
       "Warning: the options file /o.properties sets INSTAL_PATH, which no page reads; the keys "
       "read are: INSTALL_PATH, MODE"},
      {{"a", "install_path"},
       read,
       "Warning: the options file /o.properties sets a, install_path, which no page reads; the "
       "keys read are: INSTALL_PATH, MODE"},
      {{"X"},
       {},
       "Warning: the options file /o.properties sets X, which no page reads; the keys "
       "read are: none"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(UnreadOptionsWarning("/o.properties", c.keys, c.read), c.warning)
        << ::testing::PrintToString(c.keys);
  }
}

TEST(FormatJavaPropertiesTest, EscapesWhatWouldChangeTheMeaning) {
  // A space is escaped throughout a key, where it would end the key, but only at the start of a
  // value, where it would be skipped. That is why "v v" stays as it is while "a key" does not. The
  // line break becomes a backslash and n, keeping the entry on one line.
  EXPECT_EQ(FormatJavaProperties({{"a key", " lead = #!:\\\n"}, {"k", "v v"}}),
            "a\\ key=\\ lead \\= \\#\\!\\:\\\\\\n\nk=v v\n");
}

// The first element has the class of page a but another id, so a lookup by class alone would
// return "wrong". The element of page b has no id and must still be found, and page c has no
// element.
constexpr char kAnswers[] =
    "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
    "<AutomatedInstallation langpack=\"eng\">\n"
    "  <x.QXAPanel id=\"other\"><v>wrong</v></x.QXAPanel>\n"
    "  <x.QXAPanel id=\"a\"><v>first</v></x.QXAPanel>\n"
    "  <x.QXBPanel><v>no id</v></x.QXBPanel>\n"
    "</AutomatedInstallation>\n";

TEST(AutomatedInstallerTest, ReplaysEachPagesElement) {
  DriverFixture f;
  std::vector<std::string> seen;
  // Joins the answer and the option with a slash, so "first//o" reads as the answer "first", the
  // separator and the path /o.
  auto record = [&](InstallData& d, const pugi::xml_node& n, std::string*) {
    seen.push_back(std::string(n.child_value("v")) + "/" +
                   d.variables.Get("override.INSTALL_PATH").value_or(""));
    return true;
  };
  f.Automation("x.QXAPanelAutomation", record);
  f.Automation("x.QXBPanelAutomationHelper", record);
  pugi::xml_document doc;
  ASSERT_TRUE(doc.load_string(kAnswers));
  std::vector<std::string> out, err;
  AutomatedInstaller installer(
      f.context, f.registry, *f.sequence, [&](const std::string& l) { out.push_back(l); },
      [&](const std::string& l) { err.push_back(l); });
  // Page c has neither an unattended form nor an element in the answers, and that is no error:
  // only pages with a form need an answer.
  EXPECT_EQ(installer.Run(doc, {{"INSTALL_PATH", "/o"}}), 0);
  EXPECT_THAT(seen, ElementsAre("first//o", "no id//o"));
  EXPECT_THAT(out, ElementsAre("[ Unattended installation started ]",
                               "[ Unattended installation finished ]"));
  EXPECT_TRUE(err.empty());
}

TEST(AutomatedInstallerTest, FailuresEndTheReplay) {
  struct Case {
    const char* label;
    std::string page_c_class;  // registered with an unattended form
    bool b_fails;
    std::optional<int> requested;
    int status;
    std::string err;
  };
  // In the first case b passes, so the replay reaches c, which has a form but no element in the
  // answers. In the other two b fails; without a request the status is 1, and with one it is the
  // requested 4.
  const Case cases[] = {
      {"no element for a page with a form", "x.QXCPanelAutomation", false, std::nullopt, 1,
       "The answer file has no element <x.QXCPanel id=\"c\">"},
      {"page fails", "", true, std::nullopt, 1, "b broke"},
      {"unpacking fails", "", true, 4, 4, "b broke"},
  };
  for (const Case& c : cases) {
    DriverFixture f;
    f.Automation("x.QXAPanelAutomation",
                 [](InstallData&, const pugi::xml_node&, std::string*) { return true; });
    f.Automation("x.QXBPanelAutomation", [&](InstallData&, const pugi::xml_node&, std::string* e) {
      if (!c.b_fails) return true;
      // The request carries only the status; the text shown to the user comes from the error
      // string set below.
      if (c.requested) f.exit.Request(*c.requested);
      *e = "b broke";
      return false;
    });
    if (!c.page_c_class.empty()) {
      f.Automation(c.page_c_class,
                   [](InstallData&, const pugi::xml_node&, std::string*) { return true; });
    }
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(kAnswers));
    std::vector<std::string> out, err;
    AutomatedInstaller installer(
        f.context, f.registry, *f.sequence, [&](const std::string& l) { out.push_back(l); },
        [&](const std::string& l) { err.push_back(l); });
    EXPECT_EQ(installer.Run(doc, {}), c.status) << c.label;
    // Exactly one line is expected: the failure is told once, whether it comes from the page or
    // from the missing element.
    EXPECT_THAT(err, ElementsAre(c.err)) << c.label;
    // The last line is compared because the start message comes before it even when the run fails.
    EXPECT_EQ(out.back(), "[ Unattended installation failed ]") << c.label;
  }
}

TEST(AnswerFileTest, UnreadableFilesSayWhy) {
  test::TempDir dir;
  // The element x is not closed, so this file fails in the parser, while the next one is well
  // formed and fails only because of its root element.
  test::WriteFile(dir.Path("bad.xml"), "<AutomatedInstallation><x></AutomatedInstallation>");
  test::WriteFile(dir.Path("other.xml"), "<installation/>");
  test::WriteFile(dir.Path("good.xml"), kAnswers);
  struct Case {
    std::string path;
    std::string err_part;
  };
  const Case cases[] = {
      {dir.Path("missing.xml"), "missing.xml: No such file or directory"},
      {dir.Path("bad.xml"), "bad.xml: "},
      {dir.Path("other.xml"), "its root element is <installation>, not <AutomatedInstallation>"},
  };
  for (const Case& c : cases) {
    pugi::xml_document doc;
    std::string err;
    EXPECT_FALSE(ReadAnswerFile(c.path, &doc, &err)) << c.path;
    EXPECT_THAT(err, ::testing::HasSubstr(c.err_part));
    EXPECT_THAT(err, ::testing::StartsWith("cannot read the answer file "));
  }
  pugi::xml_document doc;
  std::string err;
  ASSERT_TRUE(ReadAnswerFile(dir.Path("good.xml"), &doc, &err)) << err;
  // Page a must get the element with its own id although another of the same class comes first;
  // page b falls back to the element without an id.
  EXPECT_STREQ(FindPanelAnswer(doc, "x.QXAPanel", "a").child_value("v"), "first");
  EXPECT_STREQ(FindPanelAnswer(doc, "x.QXBPanel", "b").child_value("v"), "no id");
  // A missing answer comes back as an empty node, which converts to false, so callers can test the
  // result directly.
  EXPECT_FALSE(FindPanelAnswer(doc, "x.QXCPanel", "c"));
}

}  // namespace
}  // namespace tarvenix
