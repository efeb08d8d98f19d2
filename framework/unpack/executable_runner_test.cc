/*
 * Exercises ExecutableRunner with hand-built executable records, then checks the return value, the
 * commands issued, what the prompt showed and which files remain on disk. Harness owns the objects
 * the runner's context points to, so a test first sets answers, properties and a fake process
 * result, then calls Run, then reads the same objects back. The plain tests answer commands from a
 * fake; those built on RealProgramsTest leave the fake unset and run chmod, a shell script and
 * jars they compile themselves.
 */
#include "framework/unpack/executable_runner.h"

#include <sys/stat.h>
#include <unistd.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/test_support.h"
#include "framework/unpack/unpacker_test_support.h"

namespace tarvenix {
namespace {

using test::ScriptedPrompt;
using test::TempDir;
using test::TestProcessRunner;
using ::testing::ElementsAre;
using Result = ProcessRunner::Result;

// Sets just the stage, failure policy and type; a test that needs arguments, a main class, an OS
// list or a condition adds them to the returned record.
ExecutableFileRecord Executable(std::string path, int32_t stage, int32_t on_failure,
                                int32_t type = kExecutableTypeBin) {
  ExecutableFileRecord e;
  e.path = std::move(path);
  e.execution_stage = stage;
  e.on_failure = on_failure;
  e.type = type;
  return e;
}

// Stands for a process that did start, whatever its status. A default Result{} is the other case,
// a program that could not be started, which is reported as status -1.
Result Exited(int status, std::string out = "", std::string err = "") {
  Result r;
  r.started = true;
  r.exit_code = status;
  r.out = std::move(out);
  r.err = std::move(err);
  return r;
}

// Holds what the context refers to by pointer, so it outlives the runner and can be inspected
// after Run. INSTALL_PATH is the temporary directory, which makes "$INSTALL_PATH/tool.jar" resolve
// to a file the test can create and look for.
struct Harness {
  Harness() {
    variables.Set("INSTALL_PATH", dir.path());
    properties.Set("os.name", "Linux");
  }

  bool Run(const std::vector<ExecutableFileRecord>& executables) {
    ExecutableRunner::Context context;
    context.variables = &variables;
    context.properties = &properties;
    context.java_home = "/opt/jre";
    context.runner = &runner;
    context.prompt = &prompt;
    context.uninstall = &uninstall;
    context.log = [this](const std::string& line) { log.push_back(line); };
    return ExecutableRunner(std::move(context)).Run(executables, &err);
  }

  TempDir dir;
  Variables variables;
  SystemProperties properties;
  TestProcessRunner runner;
  ScriptedPrompt prompt;
  UninstallData uninstall;
  std::vector<std::string> log;
  std::string err;
};

// A post-install program that exits with status 5, by onFailure and answer.
TEST(ExecutableRunnerTest, FailedPostInstallProgramByPolicy) {
  struct Case {
    const char* label;
    int32_t on_failure;
    Prompt::Answer answer;  // to "Execution Failed"
    Result run;
    bool pack_ok;
    std::vector<std::string> shown;  // "kind|title|text" of messages and questions
  };
  // The text joins standard output, a newline and standard error: "out" and "err" give "out\nerr",
  // while "out" and nothing give "out\n". If both are empty, a sentence naming the path takes
  // their place. A question then adds a newline and "Continue Installation?".
  const Case cases[] = {
      {"abort",
       kOnFailureAbort,
       Prompt::Answer::kYes,
       Exited(5, "out", "err"),
       false,
       {"message|File execution returned 5|out\nerr"}},
      {"warn",
       kOnFailureWarn,
       Prompt::Answer::kYes,
       Exited(5, "out", ""),
       true,
       {"message|File execution returned 5|out\n"}},
      {"ignore", kOnFailureIgnore, Prompt::Answer::kYes, Exited(5), true, {}},
      {"ask, yes",
       kOnFailureAsk,
       Prompt::Answer::kYes,
       Exited(5),
       true,
       {"question|Execution Failed|Failed to execute PATH.\nContinue Installation?"}},
      {"ask, no",
       kOnFailureAsk,
       Prompt::Answer::kNo,
       Exited(5, "", "no jre"),
       false,
       {"question|Execution Failed|\nno jre\nContinue Installation?"}},
      {"not started",
       kOnFailureAbort,
       Prompt::Answer::kYes,
       Result{},
       false,
       {"message|File execution returned -1|Failed to execute PATH."}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    // A new harness per case keeps recorded commands, prompts and files from carrying over into
    // the next one.
    Harness h;
    const std::string path = h.dir.Path("copy_jre.sh");
    test::WriteFile(path, "script");
    h.prompt.answers["Execution Failed"] = c.answer;
    // chmod succeeds, so the failure under test comes from the program alone.
    h.runner.fake = [&](const std::vector<std::string>& argv) {
      return argv[0] == "/bin/chmod" ? Exited(0) : c.run;
    };
    ExecutableFileRecord e =
        Executable("$INSTALL_PATH/copy_jre.sh", kExecutionStagePostInstall, c.on_failure);
    // This record shows whether the pack went on. At this stage the runner makes the file
    // executable without running it, which adds exactly one chmod command; with a fake runner the
    // file need not exist.
    ExecutableFileRecord after =
        Executable("$INSTALL_PATH/after", kExecutionStageNever, kOnFailureAsk);
    EXPECT_EQ(h.Run({e, after}), c.pack_ok);
    EXPECT_EQ(h.err, c.pack_ok ? "" : "File execution failed");

    std::vector<std::string> shown;
    // The temporary path differs between runs, so its first occurrence is swapped for a fixed word
    // before comparing; text without the path passes unchanged.
    auto replace_path = [&](std::string text) {
      size_t at = text.find(path);
      if (at != std::string::npos) text.replace(at, path.size(), "PATH");
      return text;
    };
    for (const auto& m : h.prompt.messages) {
      shown.push_back("message|" + m.title + "|" + replace_path(m.message));
      EXPECT_EQ(m.type,
                c.on_failure == kOnFailureWarn ? Prompt::Type::kWarning : Prompt::Type::kError);
    }
    for (const auto& q : h.prompt.confirms) {
      shown.push_back("question|" + q.title + "|" + replace_path(q.message));
      EXPECT_EQ(q.default_answer, Prompt::Answer::kNo);
    }
    EXPECT_EQ(shown, c.shown);
    // A failed pack handles none of its later executables.
    const size_t commands = c.pack_ok ? 3 : 2;
    // Three commands are chmod and run for the script plus chmod for the second record; two means
    // the pack stopped after the script failed.
    EXPECT_EQ(h.runner.commands.size(), commands);
    // keepFile false: the program goes once handled, stays when the pack failed.
    EXPECT_EQ(access(path.c_str(), F_OK) == 0, !c.pack_ok);
  }
}

// Feeds seven records through one pack and expects six commands, in record order. A jar costs one:
// -cp and the class name with a main class, -jar without. A post-install binary costs two, chmod
// and the run, while the never and uninstall stages cost a chmod alone. The Windows record and the
// conditional one yield none.
TEST(ExecutableRunnerTest, CommandLinesAndStages) {
  Harness h;
  h.runner.fake = [](const std::vector<std::string>&) { return Exited(0); };
  test::WriteFile(h.dir.Path("tool.jar"), "jar");
  test::WriteFile(h.dir.Path("plain.jar"), "jar");
  test::WriteFile(h.dir.Path("setup.sh"), "sh");
  ExecutableFileRecord with_main = Executable("$INSTALL_PATH/tool.jar", kExecutionStagePostInstall,
                                              kOnFailureWarn, kExecutableTypeJar);
  with_main.main_class = "com.example.SelfInstall";
  with_main.arg_list = {"--dir", "$INSTALL_PATH"};
  with_main.keep_file = true;
  ExecutableFileRecord without_main = Executable(
      "$INSTALL_PATH/plain.jar", kExecutionStagePostInstall, kOnFailureWarn, kExecutableTypeJar);
  ExecutableFileRecord bin =
      Executable("$INSTALL_PATH/setup.sh", kExecutionStagePostInstall, kOnFailureAsk);
  ExecutableFileRecord never =
      Executable("$INSTALL_PATH/Tarvenix", kExecutionStageNever, kOnFailureAsk);
  ExecutableFileRecord uninstall =
      Executable("$INSTALL_PATH/cleanup.sh", kExecutionStageUninstall, kOnFailureIgnore);
  uninstall.arg_list = {"$INSTALL_PATH/x"};
  ExecutableFileRecord windows_only =
      Executable("$INSTALL_PATH/setup.exe", kExecutionStagePostInstall, kOnFailureAbort);
  // The harness reports Linux, so this record must be passed over without even a chmod.
  windows_only.os_list.push_back(OsModelRecord{.family = "windows"});
  ExecutableFileRecord conditional =
      Executable("$INSTALL_PATH/cond.sh", kExecutionStagePostInstall, kOnFailureAbort);
  conditional.condition = "someCondition";

  ASSERT_TRUE(h.Run({with_main, without_main, bin, never, uninstall, windows_only, conditional}));
  const std::string d = h.dir.path();
  EXPECT_THAT(
      h.runner.commands,
      ElementsAre(ElementsAre("/opt/jre/bin/java", "-cp", d + "/tool.jar",
                              "com.example.SelfInstall", "--dir", d),
                  ElementsAre("/opt/jre/bin/java", "-jar", d + "/plain.jar"),
                  ElementsAre("/bin/chmod", "a+x", d + "/setup.sh"), ElementsAre(d + "/setup.sh"),
                  ElementsAre("/bin/chmod", "a+x", d + "/Tarvenix"),
                  ElementsAre("/bin/chmod", "a+x", d + "/cleanup.sh")));
  EXPECT_EQ(access(h.dir.Path("tool.jar").c_str(), F_OK), 0);   // keepFile
  EXPECT_NE(access(h.dir.Path("plain.jar").c_str(), F_OK), 0);  // deleted after running
  EXPECT_NE(access(h.dir.Path("setup.sh").c_str(), F_OK), 0);
  // The uninstall program is recorded instead of run. Its path and arguments are stored already
  // expanded. The size check must be fatal because the next lines index element 0.
  ASSERT_EQ(h.uninstall.Executables().size(), 1u);
  EXPECT_EQ(h.uninstall.Executables()[0].path, d + "/cleanup.sh");
  EXPECT_THAT(h.uninstall.Executables()[0].arg_list, ElementsAre(d + "/x"));
}

// A failed chmod does not follow the record's onFailure policy: the first record says ignore, yet
// the pack fails and a warning names the command. The second record is then not reached, hence one
// command and not two.
TEST(ExecutableRunnerTest, ChmodFailureWarnsAndFailsThePack) {
  Harness h;
  h.runner.fake = [](const std::vector<std::string>& argv) {
    return argv[0] == "/bin/chmod" ? Exited(1, "", "chmod: cannot access") : Exited(0);
  };
  ExecutableFileRecord first =
      Executable("$INSTALL_PATH/Tarvenix", kExecutionStageNever, kOnFailureIgnore);
  ExecutableFileRecord second =
      Executable("$INSTALL_PATH/uninstall.sh", kExecutionStageNever, kOnFailureAsk);
  EXPECT_FALSE(h.Run({first, second}));
  EXPECT_EQ(h.err, "File execution failed");
  ASSERT_EQ(h.prompt.messages.size(), 1u);
  EXPECT_EQ(h.prompt.messages[0].type, Prompt::Type::kWarning);
  EXPECT_EQ(h.prompt.messages[0].title, "file execution error");
  EXPECT_EQ(h.prompt.messages[0].message,
            "Error executing \n/bin/chmod a+x " + h.dir.Path("Tarvenix"));
  EXPECT_EQ(h.runner.commands.size(), 1u);
}

// The never stage leaves chmod as the one command that could be issued, so an empty list proves it
// was left out. The property has to be replaced before Run.
TEST(ExecutableRunnerTest, NoChmodOnWindows) {
  Harness h;
  h.properties.Set("os.name", "Windows 10");
  h.runner.fake = [](const std::vector<std::string>&) { return Exited(0); };
  ASSERT_TRUE(
      h.Run({Executable("$INSTALL_PATH/Tarvenix.exe", kExecutionStageNever, kOnFailureAsk)}));
  EXPECT_TRUE(h.runner.commands.empty());
}

// The real chmod and shell, and a real runtime running tiny archives made here.
class RealProgramsTest : public ::testing::Test {
 protected:
  // Tries the distribution's jre before the JDK and takes the first whose bin/java may be
  // executed. An empty string means neither was found, and the jar test then skips.
  static std::string JavaHome() {
    for (const std::string& home : {test::DistPath("jre"), test::JdkPath("")}) {
      if (access((home + "/bin/java").c_str(), X_OK) == 0) return home;
    }
    return "";
  }

  // Compiles a class SelfInstall that writes its arguments to the file named
  // by the first one and exits with the status given as the second, into
  // with_main.jar (no manifest entry point) and plain.jar (with one).
  void BuildJars() {
    const std::string src = h_.dir.Path("src/SelfInstall.java");
    test::WriteFile(src,
                    "public class SelfInstall {\n"
                    "  public static void main(String[] a) throws Exception {\n"
                    "    java.nio.file.Files.writeString(java.nio.file.Path.of(a[0]),\n"
                    "        String.join(\",\", a) + \"|\" + System.getProperty(\"user.dir\"));\n"
                    "    System.out.print(\"self-install output\");\n"
                    "    System.exit(Integer.parseInt(a[1]));\n"
                    "  }\n"
                    "}\n");
    // The trailing newline matters: the jar tool does not parse a last manifest line that lacks
    // one, and the archive would have no entry point.
    test::WriteFile(h_.dir.Path("src/manifest.txt"), "Main-Class: SelfInstall\n");
    // A fatal assertion returns from this lambda alone, so later steps still run after a failed
    // one. The caller therefore wraps BuildJars in ASSERT_NO_FATAL_FAILURE to end the test.
    auto run = [](const std::vector<std::string>& argv) {
      test::ProcessResult r = test::RunProcess(argv);
      ASSERT_EQ(r.exit_code, 0) << argv[0] << ": " << r.err;
    };
    run({test::JdkPath("bin/javac"), "-d", h_.dir.Path("classes"), src});
    // -C changes to the classes directory before adding ".", which puts SelfInstall.class at the
    // archive's root, where a class without a package is looked up.
    run({test::JdkPath("bin/jar"), "cf", h_.dir.Path("with_main.jar"), "-C", h_.dir.Path("classes"),
         "."});
    run({test::JdkPath("bin/jar"), "cfm", h_.dir.Path("plain.jar"), h_.dir.Path("src/manifest.txt"),
         "-C", h_.dir.Path("classes"), "."});
  }

  // Differs from Harness::Run in taking the Java home from the caller, as a jar needs a real
  // runtime here; tests without a jar pass an empty string.
  bool Run(const std::vector<ExecutableFileRecord>& executables, const std::string& java_home) {
    ExecutableRunner::Context context;
    context.variables = &h_.variables;
    context.properties = &h_.properties;
    context.java_home = java_home;
    context.runner = &h_.runner;
    context.prompt = &h_.prompt;
    context.uninstall = &h_.uninstall;
    context.log = [this](const std::string& line) { h_.log.push_back(line); };
    return ExecutableRunner(std::move(context)).Run(executables, &h_.err);
  }

  Harness h_;
};

TEST_F(RealProgramsTest, JarWithAndWithoutMainClass) {
  const std::string java_home = JavaHome();
  if (java_home.empty()) GTEST_SKIP() << "no Java runtime";
  ASSERT_NO_FATAL_FAILURE(BuildJars());
  ExecutableFileRecord with_main =
      Executable("$INSTALL_PATH/with_main.jar", kExecutionStagePostInstall, kOnFailureWarn,
                 kExecutableTypeJar);
  with_main.main_class = "SelfInstall";
  with_main.keep_file = true;
  with_main.arg_list = {"$INSTALL_PATH/with_main.out", "0"};
  ExecutableFileRecord plain = Executable("$INSTALL_PATH/plain.jar", kExecutionStagePostInstall,
                                          kOnFailureWarn, kExecutableTypeJar);
  // The second argument becomes the exit status. Status 7 under the warn policy gives one message,
  // yet Run still returns true.
  plain.arg_list = {"$INSTALL_PATH/plain.out", "7"};

  EXPECT_TRUE(Run({with_main, plain}, java_home));
  // A child process inherits the working directory, so the user.dir that the program writes must
  // equal the test's own.
  char cwd[4096];
  ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
  // Both ran in the installer's working directory.
  EXPECT_EQ(test::ReadFile(h_.dir.Path("with_main.out")),
            h_.dir.Path("with_main.out") + ",0|" + cwd);
  EXPECT_EQ(test::ReadFile(h_.dir.Path("plain.out")), h_.dir.Path("plain.out") + ",7|" + cwd);
  // The second one failed: a warning with its output, and the pack goes on.
  ASSERT_EQ(h_.prompt.messages.size(), 1u);
  EXPECT_EQ(h_.prompt.messages[0].title, "File execution returned 7");
  // The program prints no newline and writes nothing to standard error, so the final newline is
  // the separator between the two outputs.
  EXPECT_EQ(h_.prompt.messages[0].message, "self-install output\n");
  EXPECT_EQ(access(h_.dir.Path("with_main.jar").c_str(), F_OK), 0);
  // A failed program still counts as handled when its policy lets the pack go on, so its jar is
  // deleted; the other jar stays because of keep_file.
  EXPECT_NE(access(h_.dir.Path("plain.jar").c_str(), F_OK), 0);
}

TEST_F(RealProgramsTest, ShellScriptMadeExecutableAndRun) {
  const std::string script = h_.dir.Path("copy_jre.sh");
  // Mode 0644 has no execute bit, so the script can run only after the real chmod has worked.
  test::WriteFile(script, "#!/bin/sh\necho \"COPY JRE.....\"\necho oops >&2\nexit 2\n", 0644);
  ExecutableFileRecord e =
      Executable("$INSTALL_PATH/copy_jre.sh", kExecutionStagePostInstall, kOnFailureAsk);
  h_.prompt.answers["Execution Failed"] = Prompt::Answer::kYes;
  EXPECT_TRUE(Run({e}, ""));
  ASSERT_EQ(h_.prompt.confirms.size(), 1u);
  // Each stream ends in a newline of its own, hence the doubled ones: "COPY JRE.....\n", the
  // separator, "oops\n", then the newline before the question.
  EXPECT_EQ(h_.prompt.confirms[0].message, "COPY JRE.....\n\noops\n\nContinue Installation?");
  EXPECT_NE(access(script.c_str(), F_OK), 0);  // deleted after it ran
}

// The file is not created, so the real chmod exits with an error. Although the policy is ask, the
// outcome is a message and a failed pack.
TEST_F(RealProgramsTest, ChmodOfAMissingFileFails) {
  ExecutableFileRecord e = Executable("$INSTALL_PATH/missing", kExecutionStageNever, kOnFailureAsk);
  EXPECT_FALSE(Run({e}, ""));
  ASSERT_EQ(h_.prompt.messages.size(), 1u);
  EXPECT_EQ(h_.prompt.messages[0].title, "file execution error");
}

}  // namespace
}  // namespace tarvenix
