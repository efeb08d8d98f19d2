#ifndef TESTS_INSTALLED_TREE_H_
#define TESTS_INSTALLED_TREE_H_

#include <string>
#include <vector>

namespace tarvenix::e2e {

// The payload tree that build/dist/Tarvenix-6.18.1-installer carries: one
// directory per pack, each laid out as it is installed.
std::string DemoPayloadDir();

// What is wrong with `install_dir` as a complete installation of the demo
// payload, one line per fault (empty: nothing): every payload file present
// with the same bytes (the programs that run once at installation and are not
// kept excepted), the product and the uninstall script executable, the copied
// runtime, ".installationinformation", the uninstaller archive and, when
// `uninstaller_entry`, its desktop entry (an installation from a properties
// file makes none: its finish page does nothing).
std::vector<std::string> InstallationFaults(const std::string& install_dir,
                                            bool uninstaller_entry = true);

// Lines of the file, without line ends.
std::vector<std::string> FileLines(const std::string& path);

}  // namespace tarvenix::e2e

#endif  // TESTS_INSTALLED_TREE_H_
