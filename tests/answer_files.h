#ifndef TESTS_ANSWER_FILES_H_
#define TESTS_ANSWER_FILES_H_

#include <string>

namespace tarvenix::e2e {

// An answer file that passes every page of the Tarvenix installer and
// installs into `install_dir` (written into XML as it is: no markup in it).
std::string FullAnswerFile(const std::string& install_dir);

}  // namespace tarvenix::e2e

#endif  // TESTS_ANSWER_FILES_H_
