/*
 * Writes the answer document for an unattended Scoutrel installation, starts the installer with it
 * or on a pseudo-terminal, and checks the directory that results. Both launchers put the
 * installer's path first and the caller's arguments after it. The check collects its findings
 * instead of stopping at the first, so a test that compares them with an empty vector sees the
 * whole list when it fails.
 */
#include "tests/scoutrel_installation.h"

#include <sys/stat.h>

namespace tarvenix::e2e {

// The path goes in verbatim, without escaping, so it must hold no character that XML reserves,
// such as & or <.
std::string ScoutrelAnswerFile(const std::string& install_dir) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\" standalone=\"no\"?>\n"
         "<AutomatedInstallation langpack=\"eng\">\n"
         "  <com.bv.lumivane.install.ScoutrelTargetPanel id=\"target.panel\">\n"
         "    <installpath>" +
         install_dir +
         "</installpath>\n"
         "  </com.bv.lumivane.install.ScoutrelTargetPanel>\n"
         "  <com.bv.lumivane.install.QXInstallPanel id=\"install.panel\"/>\n"
         "  <com.bv.lumivane.install.ScoutrelFinishPanel id=\"finish.panel\"/>\n"
         "</AutomatedInstallation>\n";
}

test::ProcessResult RunScoutrelInstaller(const InstallerUser& user,
                                         const std::vector<std::string>& args) {
  std::vector<std::string> argv = {test::DistPath(kScoutrelInstaller)};
  argv.insert(argv.end(), args.begin(), args.end());
  return user.Run(argv);
}

std::unique_ptr<PtySession> StartScoutrelOnTerminal(const InstallerUser& user,
                                                    const std::vector<std::string>& args,
                                                    std::string* err) {
  std::vector<std::string> argv = {test::DistPath(kScoutrelInstaller)};
  argv.insert(argv.end(), args.begin(), args.end());
  PtySession::Options options;
  // Relative arguments, such as a bare defaults.properties, resolve against this directory.
  options.cwd = user.Scratch("");
  options.env = user.Env();
  return PtySession::Start(argv, options, err);
}

std::vector<std::string> ScoutrelInstallationFaults(const std::string& dir,
                                                    bool uninstaller_entry) {
  std::vector<std::string> faults;
  struct stat st;
  for (const char* program : {"Scoutrel", "Uninstaller/uninstall.sh", "jre/bin/java"}) {
    const std::string path = dir + "/" + program;
    // The mode is read only after stat succeeds, because st is not filled in otherwise. A missing
    // program is therefore also listed as "not executable".
    if (::stat(path.c_str(), &st) != 0 || (st.st_mode & S_IXUSR) == 0) {
      faults.push_back("not executable: " + std::string(program));
    }
  }
  for (const char* file :
       {"plugins/updater.jar", "README.txt", "config/scoutrel.properties",
        ".installationinformation", "Uninstaller/uninstaller.jar", "Uninstaller/uninstall.ico"}) {
    if (!test::Exists(dir + "/" + file)) faults.push_back("missing: " + std::string(file));
  }
  const std::string entry = dir + "/Uninstaller/startuninstall.desktop";
  // A mismatch in either direction is a fault: an absent entry that was expected is "missing", a
  // present one that was not is "unexpected".
  if (test::Exists(entry) != uninstaller_entry) {
    faults.push_back(std::string(uninstaller_entry ? "missing: " : "unexpected: ") +
                     "Uninstaller/startuninstall.desktop");
  }
  // Programs that ran once at installation are not kept.
  if (test::Exists(dir + "/Uninstaller/copy_jre.sh")) faults.push_back("kept: copy_jre.sh");
  return faults;
}

}  // namespace tarvenix::e2e
