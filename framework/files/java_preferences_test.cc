#include "framework/files/java_preferences.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "common/file_system.h"
#include "common/scoped_fd.h"
#include "common/test_support.h"
#include "framework/files/java_preferences_xml.h"
#include "framework/files/java_tools_test_support.h"

namespace tarvenix {
namespace {

namespace fs = std::filesystem;
using test::Hex;
using test::ProcessResult;
using test::Unhex;
using ::testing::HasSubstr;
using ::testing::Not;

constexpr char kNode[] = "/com/bv/library/analyticscore";

// Values that exercise every escape of the file: markup characters, the three
// whitespace characters that must be references, blanks at the ends, non-ASCII
// in and beyond the BMP, the empty value, and a value at the length limit.
const PreferenceEntries& NastyEntries() {
  static const PreferenceEntries entries = {
      {"TarvenixLicenseTEMP", "Tarvenix.6.17.0,Tarvenix.6.18.1"},
      {"TARVENIXANALYTICSLICENCE", "true"},
      {"markup", "<a href=\"x\">&amp;</a> 'q'"},
      {"whitespace", "\ttab\nline\r\ncrlf\rcr  "},
      {" spaced key ", "  two blanks each side  "},
      {"unicode", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80 \xEF\xBF\xBD"},
      {"empty", ""},
      {std::string(80, 'k'), std::string(4096, 'v') + std::string(1024, '\t') +
                                 [] {
                                   std::string astral;  // 2 UTF-16 units each
                                   for (int i = 0; i < 1536; ++i) astral += "\xF0\x9F\x98\x80";
                                   return astral;
                                 }()},
  };
  return entries;
}

// A home directory for the JDK's user preferences tree, and the JDK helper
// program that reads and writes it (framework/java_preferences_testdata).
class JavaPreferencesTest : public ::testing::Test {
 protected:
  std::string home() const { return dir_.Path("home"); }

  // The store a runtime started with user.home = home() uses; user.name comes
  // from the passwd entry, as the runtime takes it.
  JavaUserPreferences Store() const {
    return JavaUserPreferences::FromProperties(SystemProperties({{"user.home", home()}}));
  }

  ProcessResult Java(const std::vector<std::string>& args,
                     const std::vector<std::string>& jvm_options = {}) const {
    std::vector<std::string> argv = {test::JdkPath("bin/java"),
                                     "--add-opens=java.prefs/java.util.prefs=ALL-UNNAMED",
                                     "-Duser.home=" + home()};
    argv.insert(argv.end(), jvm_options.begin(), jvm_options.end());
    argv.insert(
        argv.end(),
        {"-cp", test::CompiledJavaTools("framework/files/java_preferences_testdata"), "PrefsTool"});
    argv.insert(argv.end(), args.begin(), args.end());
    test::ProcessOptions options;
    options.env["HOME"] = home();
    options.env["JAVA_TOOL_OPTIONS"] = std::nullopt;
    return test::RunProcess(argv, options);
  }

  // The node as a fresh runtime reads it.
  PreferenceEntries JavaGet(const std::string& node,
                            const std::vector<std::string>& jvm_options = {}) const {
    ProcessResult r = Java({"get", Hex(node)}, jvm_options);
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    EXPECT_THAT(r.err, Not(HasSubstr("WARNING")));
    PreferenceEntries entries;
    size_t start = 0;
    while (start < r.out.size()) {
      size_t end = r.out.find('\n', start);
      std::string line = r.out.substr(start, end - start);
      size_t eq = line.find('=');
      if (eq != std::string::npos) entries[Unhex(line.substr(0, eq))] = Unhex(line.substr(eq + 1));
      start = end == std::string::npos ? r.out.size() : end + 1;
    }
    return entries;
  }

  void JavaPut(const std::string& node, const PreferenceEntries& entries) const {
    std::vector<std::string> args = {"put", Hex(node)};
    for (const auto& [key, value] : entries) {
      args.push_back(Hex(key));
      args.push_back(Hex(value));
    }
    ProcessResult r = Java(args);
    ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  }

  std::string NodeDir(const std::string& node) const {
    std::string dir, err;
    EXPECT_TRUE(Store().NodeDirectory(node, &dir, &err)) << err;
    return dir;
  }

  test::TempDir dir_;
};

TEST_F(JavaPreferencesTest, EngineAndRuntimeReadEachOthersValues) {
  JavaUserPreferences store = Store();
  std::string err;
  for (const auto& [key, value] : NastyEntries()) {
    ASSERT_TRUE(store.Put(kNode, key, value, &err)) << err;
  }
  EXPECT_EQ(JavaGet(kNode), NastyEntries());

  const std::string java_node = "/com/bv/library/fromjava";
  JavaPut(java_node, NastyEntries());
  PreferenceEntries read;
  ASSERT_TRUE(store.Read(java_node, &read, &err)) << err;
  EXPECT_EQ(read, NastyEntries());

  // Same entries, same bytes: the engine writes the runtime's own form.
  EXPECT_EQ(test::ReadFile(NodeDir(kNode) + "/prefs.xml"),
            test::ReadFile(NodeDir(java_node) + "/prefs.xml"));
}

TEST_F(JavaPreferencesTest, KeepsTheRuntimesKeysAndReplacesOnlyTheKeyStored) {
  JavaPut(kNode, {{"TarvenixLicense", "Tarvenix.6.17.0"},
                  {"TARVENIXANALYTICSLICENCE", "false"},
                  {"obsolete", "x"}});
  JavaUserPreferences store = Store();
  std::string err;
  ASSERT_TRUE(store.Put(kNode, "TARVENIXANALYTICSLICENCE", "true", &err)) << err;
  ASSERT_TRUE(store.Put(kNode, "isEnableTARVENIX6.18.1", "ENABLED", &err)) << err;
  ASSERT_TRUE(store.Remove(kNode, "obsolete", &err)) << err;
  ASSERT_TRUE(store.Remove(kNode, "never stored", &err)) << err;

  const PreferenceEntries expected = {{"TarvenixLicense", "Tarvenix.6.17.0"},
                                      {"TARVENIXANALYTICSLICENCE", "true"},
                                      {"isEnableTARVENIX6.18.1", "ENABLED"}};
  EXPECT_EQ(JavaGet(kNode), expected);
  EXPECT_EQ(store.Get(kNode, "TARVENIXANALYTICSLICENCE", &err), "true");
  EXPECT_EQ(store.Get(kNode, "obsolete", &err), std::nullopt);
  EXPECT_EQ(err, "");
  EXPECT_EQ(store.Get("/no/such/node", "key", &err), std::nullopt);
  EXPECT_EQ(err, "");
}

TEST_F(JavaPreferencesTest, CreatesTreeAndNodesAsTheRuntimeDoes) {
  // Node names that the runtime stores under encoded directory names, next
  // to plain ones; the runtime must find the nodes the engine created.
  const std::vector<std::string> nodes = {
      "/com/bv/library/analyticscore",
      "/dots/a.b/..",
      "/under_score/_",
      "/blank and punctuation/!#$%&'()*+,-;<=>?@[]^`{|}~",
      "/unicode/caf\xC3\xA9/\xF0\x9F\x98\x80/\xE4\xB8\xAD\xE6\x96\x87",
      "/lengths/" + std::string(80, 'n') + "/" + std::string(79, '.') + "/x",
  };
  JavaUserPreferences store = Store();
  std::string err;
  for (const std::string& node : nodes) {
    ASSERT_TRUE(store.Put(node, "k", node, &err)) << err;
  }
  struct stat st {};
  ASSERT_EQ(::stat(store.tree().c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "the tree is private, as the runtime makes it";

  for (const std::string& node : nodes) {
    SCOPED_TRACE(node);
    EXPECT_EQ(JavaGet(node), PreferenceEntries({{"k", node}}));
    // Each ancestor has a prefs.xml: reading it gives no warning (JavaGet
    // checks) and no keys.
    EXPECT_EQ(JavaGet(fs::path(node).parent_path().string()), PreferenceEntries());
  }

  // And the other way round: nodes the runtime created are where the engine
  // looks for them.
  std::vector<std::string> args = {"mknode"};
  for (const std::string& node : nodes) args.push_back(Hex("/java" + node));
  ProcessResult r = Java(args);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  for (const std::string& node : nodes) {
    EXPECT_TRUE(fs::is_regular_file(NodeDir("/java" + node) + "/prefs.xml")) << node;
  }
}

TEST_F(JavaPreferencesTest, FollowsTheUserRootProperty) {
  std::string other = dir_.Path("elsewhere");
  JavaUserPreferences store = JavaUserPreferences::FromProperties(
      SystemProperties({{"user.home", home()}, {"java.util.prefs.userRoot", other}}));
  EXPECT_EQ(store.tree(), other + "/.java/.userPrefs");
  std::string err;
  ASSERT_TRUE(store.Put(kNode, "TARVENIXANALYTICSLICENCE", "true", &err)) << err;
  EXPECT_EQ(JavaGet(kNode, {"-Djava.util.prefs.userRoot=" + other}),
            PreferenceEntries({{"TARVENIXANALYTICSLICENCE", "true"}}));
  EXPECT_EQ(JavaGet(kNode), PreferenceEntries()) << "nothing under user.home";
}

// The runtime's own lock, taken by its own native call: the engine sees it as
// an exclusive record lock over the whole lock file, and waits for it.
TEST_F(JavaPreferencesTest, RespectsTheRuntimesLock) {
  std::string signals = dir_.Path("signals");
  fs::create_directories(signals);
  ProcessResult holder;
  std::thread java([&] { holder = Java({"holdlock", signals}); });
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!fs::exists(signals + "/locked") && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ASSERT_TRUE(fs::exists(signals + "/locked")) << "the runtime never took its lock";
  pid_t java_pid = std::stoi(test::ReadFile(signals + "/locked"));

  JavaUserPreferences store = Store();
  {
    ScopedFd fd(::open(store.lock_file().c_str(), O_RDWR | O_CLOEXEC));
    ASSERT_TRUE(fd.valid()) << store.lock_file() << " is not the runtime's lock file";
    flock probe{};
    probe.l_type = F_WRLCK;
    probe.l_whence = SEEK_SET;
    ASSERT_EQ(::fcntl(fd.get(), F_GETLK, &probe), 0);
    EXPECT_EQ(probe.l_type, F_WRLCK);
    EXPECT_EQ(probe.l_pid, java_pid);
    EXPECT_EQ(probe.l_start, 0);
    EXPECT_EQ(probe.l_len, 0) << "to the end of the file";
  }

  store.set_lock_timeout(std::chrono::milliseconds(300));
  std::string err;
  EXPECT_FALSE(store.Put(kNode, "key", "value", &err));
  EXPECT_THAT(err, HasSubstr("still locked"));
  EXPECT_FALSE(fs::exists(NodeDir(kNode))) << "nothing written without the lock";

  test::WriteFile(signals + "/release", "");
  java.join();
  EXPECT_EQ(holder.exit_code, 0) << holder.out << holder.err;
  ASSERT_TRUE(store.Put(kNode, "key", "value", &err)) << err;
}

// While the engine holds the lock, a runtime's flush fails the way it fails
// against another runtime, and nothing it wanted to write is lost later.
TEST_F(JavaPreferencesTest, RuntimeWaitsForTheEnginesLock) {
  JavaUserPreferences store = Store();
  ProcessResult blocked;
  std::string err;
  ASSERT_TRUE(store.Update(
      kNode,
      [&](PreferenceEntries& entries) {
        blocked = Java({"put", Hex(kNode), Hex("fromjava"), Hex("1")});
        entries["fromengine"] = "1";
      },
      &err))
      << err;
  EXPECT_EQ(blocked.exit_code, 3) << blocked.out << blocked.err;
  EXPECT_THAT(blocked.out, HasSubstr("Couldn't get file lock"));
  EXPECT_EQ(JavaGet(kNode), PreferenceEntries({{"fromengine", "1"}}));

  JavaPut(kNode, {{"fromjava", "1"}});
  EXPECT_EQ(JavaGet(kNode), PreferenceEntries({{"fromengine", "1"}, {"fromjava", "1"}}));
}

// A runtime putting and flushing keys in a loop while the engine stores other
// keys: every key of both sides is there at the end. The runtime stops when it
// sees the engine's last key, so its cache must have taken in the engine's
// writes.
TEST_F(JavaPreferencesTest, InterleavedWritersLoseNothing) {
  constexpr int kEngineKeys = 100;
  ProcessResult looper;
  std::thread java([&] { looper = Java({"loop", Hex(kNode), Hex("java"), Hex("stop")}); });

  JavaUserPreferences store = Store();
  std::string err;
  auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
  while (!store.Get(kNode, "java0", &err) && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  bool started = store.Get(kNode, "java0", &err).has_value();
  auto longest = std::chrono::steady_clock::duration::zero();
  for (int i = 0; i < kEngineKeys; ++i) {
    auto start = std::chrono::steady_clock::now();
    EXPECT_TRUE(store.Put(kNode, "engine" + std::to_string(i), "value", &err)) << err;
    longest = std::max(longest, std::chrono::steady_clock::now() - start);
  }
  EXPECT_TRUE(store.Put(kNode, "stop", "true", &err)) << err;
  java.join();
  ASSERT_TRUE(started) << "the runtime never stored a key: " << looper.out << looper.err;
  ASSERT_EQ(looper.exit_code, 0) << looper.out << looper.err;
  int java_keys = std::stoi(looper.out);

  PreferenceEntries entries = JavaGet(kNode);
  int missing = 0;
  for (int i = 0; i < java_keys; ++i) missing += !entries.contains("java" + std::to_string(i));
  for (int i = 0; i < kEngineKeys; ++i) missing += !entries.contains("engine" + std::to_string(i));
  EXPECT_EQ(missing, 0);
  EXPECT_EQ(entries.size(), static_cast<size_t>(java_keys + kEngineKeys + 1));
  RecordProperty("runtime_keys", java_keys);
  RecordProperty(
      "longest_engine_put_ms",
      static_cast<int>(std::chrono::duration_cast<std::chrono::milliseconds>(longest).count()));
}

TEST_F(JavaPreferencesTest, RefusesWhatTheRuntimeCouldNotStore) {
  std::string astral;
  for (int i = 0; i < 4097; ++i) astral += "\xF0\x9F\x98\x80";
  struct Case {
    std::string node, key, value, error;
  } cases[] = {
      {"com/bv", "k", "v", "not an absolute path"},
      {"/com//bv", "k", "v", "empty name"},
      {"/com/bv/", "k", "v", "empty name"},
      {"/" + std::string(81, 'n'), "k", "v", "longer than 80"},
      {kNode, std::string(81, 'k'), "v", "longer than 80"},
      {kNode, "k", std::string(8193, 'v'), "longer than 8192"},
      {kNode, "k", astral, "longer than 8192"},
      {kNode, "k", "a\x01z", "U+0001"},
      {kNode, "k", std::string("a\0z", 3), "U+0000"},
      {kNode, "k\x1B", "v", "U+001B"},
      {kNode, "k", "\xEF\xBF\xBE", "U+FFFE"},
      {kNode, "k", "\xC3", "not UTF-8"},
      {kNode, "k", "\xC0\xAF", "not UTF-8"},
      {kNode, "k", "\xED\xA0\x80", "not UTF-8"},
  };
  JavaUserPreferences store = Store();
  std::string err;
  ASSERT_TRUE(store.Put(kNode, "kept", "as it was", &err)) << err;
  std::string before = test::ReadFile(NodeDir(kNode) + "/prefs.xml");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.error);
    err.clear();
    EXPECT_FALSE(store.Put(c.node, c.key, c.value, &err));
    EXPECT_THAT(err, HasSubstr(c.error));
  }
  EXPECT_EQ(test::ReadFile(NodeDir(kNode) + "/prefs.xml"), before);
}

// A prefs.xml that the runtime cannot read makes it set the file aside and
// start the node empty; the engine refuses to write over one and says where.
TEST_F(JavaPreferencesTest, LeavesAFileTheRuntimeCannotReadAsItIs) {
  const std::string head =
      "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
      "<!DOCTYPE map SYSTEM \"http://java.sun.com/dtd/preferences.dtd\">\n";
  struct Case {
    std::string name, text, error;
  } cases[] = {
      {"notxml", "not xml at all", "line 1"},
      {"truncated", head + "<map MAP_XML_VERSION=\"1.0\">\n  <entry key=\"a\" value=\"b\"/>\n",
       "line 4"},
      {"root", head + "<preferences EXTERNAL_XML_VERSION=\"1.0\"/>\n", "not <map>"},
      {"version", head + "<map MAP_XML_VERSION=\"1.1\"/>\n", "newer than 1.0"},
      {"element", head + "<map>\n  <entry key=\"a\" value=\"b\"/>\n  <node name=\"x\"/>\n</map>\n",
       "line 5: <map> holds something other than <entry>"},
      {"text", head + "<map>\n  text\n</map>\n", "something other than <entry>"},
      {"novalue", head + "<map>\n  <entry key=\"a\"/>\n</map>\n", "exactly a key and a value"},
      {"extra", head + "<map>\n  <entry key=\"a\" value=\"b\" type=\"c\"/>\n</map>\n",
       "exactly a key and a value"},
      {"control", head + "<map>\n  <entry key=\"a\" value=\"x&#1;y\"/>\n</map>\n", "U+0001"},
  };
  JavaUserPreferences store = Store();
  std::vector<std::string> count_args = {"count"};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string node = "/broken/" + c.name;
    test::WriteFile(NodeDir(node) + "/prefs.xml", c.text);
    std::string err;
    EXPECT_FALSE(store.Put(node, "key", "value", &err));
    EXPECT_THAT(err, HasSubstr(NodeDir(node) + "/prefs.xml"));
    EXPECT_THAT(err, HasSubstr(c.error));
    EXPECT_EQ(test::ReadFile(NodeDir(node) + "/prefs.xml"), c.text);
    count_args.push_back(Hex(node));
  }
  // The runtime agrees that none of them is a preferences file.
  ProcessResult r = Java(count_args);
  ASSERT_EQ(r.exit_code, 0) << r.out << r.err;
  for (const Case& c : cases) {
    EXPECT_TRUE(fs::exists(NodeDir("/broken/" + c.name) + "/IncorrectFormatPrefs.xml")) << c.name;
  }
}

// Each write step of a store failing in turn, from its first call on: the
// store reports the failure naming the file, and the node holds either its
// old keys or all of the new ones, with no temporary file left beside it.
TEST_F(JavaPreferencesTest, AFailingWriteLeavesTheNodeWhole) {
  using Op = FaultInjectingFileSystem::Op;
  const struct {
    const char* label;
    Op op;
    int error;
  } kinds[] = {{"open", Op::kOpen, EACCES},  {"write", Op::kWrite, ENOSPC},
               {"fsync", Op::kFsync, EIO},   {"rename", Op::kRename, EIO},
               {"unlink", Op::kUnlink, EIO}, {"mkdir", Op::kMkdir, EACCES}};
  std::string err;
  JavaUserPreferences real = Store();
  ASSERT_TRUE(real.Put(kNode, "kept", "old value", &err)) << err;
  const PreferenceEntries old_entries = {{"kept", "old value"}};
  PreferenceEntries new_entries = old_entries;
  new_entries["added"] = "new value";
  const std::string node_dir = NodeDir(kNode);
  const std::string prefs_file = node_dir + "/prefs.xml";

  for (const auto& kind : kinds) {
    // A short write anywhere is the same failure: bytes in growing steps.
    for (uint64_t after = 0;; after = kind.op == Op::kWrite && after >= 8 ? after * 2 : after + 1) {
      SCOPED_TRACE(std::string(kind.label) + " fails from " + std::to_string(after));
      ASSERT_TRUE(real.Remove(kNode, "added", &err)) << err;
      FaultInjectingFileSystem faulty(kind.op, after, kind.error);
      JavaUserPreferences store =
          JavaUserPreferences::FromProperties(SystemProperties({{"user.home", home()}}), faulty);
      const bool stored = store.Put(kNode, "added", "new value", &err);
      EXPECT_FALSE(fs::exists(node_dir + "/prefs.tmp"));
      PreferenceEntries now;
      std::string read_err;
      ASSERT_TRUE(real.Read(kNode, &now, &read_err)) << read_err;
      if (!faulty.failed()) {
        ASSERT_TRUE(stored) << err;
        EXPECT_EQ(now, new_entries);
        break;
      }
      EXPECT_FALSE(stored);
      EXPECT_THAT(err, HasSubstr(store.tree())) << "names the file";
      EXPECT_TRUE(now == old_entries || now == new_entries) << prefs_file;
      ASSERT_LT(after, 1000u);
    }
  }
}

}  // namespace
}  // namespace tarvenix
