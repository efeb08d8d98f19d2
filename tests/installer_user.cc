/*
 * Gives each test user a private directory tree and runs programs inside it. The constructor makes
 * the home, temporary and scratch directories; each run then starts in scratch with the
 * environment built by Env(). Preferences and the menu entry are looked up under that same home,
 * so tests see what those runs left there.
 */
#include "tests/installer_user.h"

#include <sys/stat.h>

#include "framework/files/java_preferences.h"

namespace tarvenix::e2e {

// `home_` and `tmp_` are derived from `dir_`, which must stay declared before them in the class.
InstallerUser::InstallerUser() : home_(dir_.Path("home")), tmp_(dir_.Path("tmp")) {
  for (const std::string& d : {home_, tmp_, dir_.Path("scratch")}) ::mkdir(d.c_str(), 0755);
}

std::map<std::string, std::optional<std::string>> InstallerUser::Env(
    const std::vector<std::string>& java_options) const {
  // A runtime takes user.home from the passwd entry, not from $HOME.
  std::string tool_options = "-Duser.home=" + home_;
  // The runtime splits this variable at blanks, so home /t/home with option -Da=b gives
  // "-Duser.home=/t/home -Da=b".
  for (const std::string& option : java_options) tool_options += " " + option;
  return {{"HOME", home_},
          {"TMPDIR", tmp_},
          {"JAVA_TOOL_OPTIONS", tool_options},
          {"JAVA_HOME", std::nullopt},
          {"DISPLAY", std::nullopt},
          {"WAYLAND_DISPLAY", std::nullopt},
          {"XDG_DATA_HOME", std::nullopt}};
}

test::ProcessResult InstallerUser::RunInstaller(const std::vector<std::string>& args,
                                                const std::vector<std::string>& java_options,
                                                std::optional<std::string> input) const {
  std::vector<std::string> argv = {test::DistPath("Tarvenix-6.18.1-installer")};
  argv.insert(argv.end(), args.begin(), args.end());
  test::ProcessOptions options;
  options.cwd = dir_.Path("scratch");
  options.env = Env(java_options);
  options.input = std::move(input);
  return test::RunProcess(argv, options);
}

// Takes no Java options; a caller must check the returned pointer before use and find the reason
// in `err`.
std::unique_ptr<PtySession> InstallerUser::StartInstallerOnTerminal(
    const std::vector<std::string>& args, std::string* err) const {
  std::vector<std::string> argv = {test::DistPath("Tarvenix-6.18.1-installer")};
  argv.insert(argv.end(), args.begin(), args.end());
  PtySession::Options options;
  options.cwd = dir_.Path("scratch");
  options.env = Env();
  return PtySession::Start(argv, options, err);
}

// `argv` starts with the program itself; relative arguments such as "x.ioc" resolve against the
// scratch directory.
test::ProcessResult InstallerUser::Run(const std::vector<std::string>& argv,
                                       const std::vector<std::string>& java_options) const {
  test::ProcessOptions options;
  options.cwd = dir_.Path("scratch");
  options.env = Env(java_options);
  return test::RunProcess(argv, options);
}

// A failed read also yields an empty map, and its error text is not passed on.
std::map<std::string, std::string> InstallerUser::Preferences(const std::string& node) const {
  JavaUserPreferences store(home_, "tester");
  PreferenceEntries entries;
  std::string err;
  if (!store.Read(node, &entries, &err)) return {};
  return entries;
}

// This is the XDG default data directory under $HOME, and it fits because Env() gives
// XDG_DATA_HOME no value.
std::string InstallerUser::MenuEntryPath() const {
  return home_ + "/.local/share/applications/com-bv-lumivane-maingui-Tarvenix.desktop";
}

}  // namespace tarvenix::e2e
