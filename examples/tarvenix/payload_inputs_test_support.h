#ifndef EXAMPLES_TARVENIX_PAYLOAD_INPUTS_TEST_SUPPORT_H_
#define EXAMPLES_TARVENIX_PAYLOAD_INPUTS_TEST_SUPPORT_H_

// Inputs of the payload generator for tests: the demo archives from the build, and a
// launcher and payload scripts of chosen sizes, so that tests don't depend on the exact
// bytes of those files.

#include <string>

#include "common/test_support.h"
#include "examples/tarvenix/payload_plan.h"

namespace tarvenix::test {

struct InputSizes {
  size_t launcher = 700000;
  size_t copy_jre = 199;
  size_t setup_desktop_entry = 1371;
  size_t uninstall_script = 414;
};

// Writes the stand-in launcher and scripts into `dir` and returns the full set of
// inputs (the archives being the build's).
inline PayloadInputs WriteTestInputs(const TempDir& dir, const InputSizes& sizes = {}) {
  auto text = [](size_t n, char fill) {
    std::string s = "#!/bin/bash\n";
    s.resize(n, fill);
    if (n > 0) s.back() = '\n';
    return s;
  };
  PayloadInputs in;
  in.launcher = dir.Path("in/launcher");
  in.copy_jre = dir.Path("in/copy_jre.sh");
  in.setup_desktop_entry = dir.Path("in/setup_desktop_entry.sh");
  in.uninstall_script = dir.Path("in/uninstall.sh");
  std::string launcher(sizes.launcher, '\0');
  for (size_t i = 0; i < launcher.size(); ++i) launcher[i] = static_cast<char>(i * 131 >> 3);
  WriteFile(in.launcher, launcher, 0755);
  WriteFile(in.copy_jre, text(sizes.copy_jre, 'c'));
  WriteFile(in.setup_desktop_entry, text(sizes.setup_desktop_entry, 's'));
  WriteFile(in.uninstall_script, text(sizes.uninstall_script, 'u'));
  in.app_jar = TARVENIX_DEMO_APP_JAR;
  in.filemanager_jar = TARVENIX_DEMO_FILEMANAGER_JAR;
  in.bridge_jar = TARVENIX_DEMO_BRIDGE_JAR;
  return in;
}

}  // namespace tarvenix::test

#endif  // EXAMPLES_TARVENIX_PAYLOAD_INPUTS_TEST_SUPPORT_H_
