#ifndef TESTS_UNLOADABLE_LIBRARIES_H_
#define TESTS_UNLOADABLE_LIBRARIES_H_

#include <string>
#include <vector>

#include "common/test_support.h"

namespace tarvenix::e2e {

// Whether this test process can make private mount namespaces (it runs as
// root); otherwise *why says what is missing.
bool PrivateMountsAvailable(std::string* why);

// The shared libraries the system's dynamic loader knows (its cache), each as
// the file its names lead to, except the files of which some name starts with
// one of `keep` ("libc.so.", "ld-linux"...).
std::vector<std::string> LoaderLibrariesExcept(const std::vector<std::string>& keep);
// The files of the loader's libraries of which some name starts with one of
// `prefixes` ("libgtk-3.so."...).
std::vector<std::string> LoaderLibrariesNamed(const std::vector<std::string>& prefixes);

// The file names of the shared libraries `program` loads, as ldd lists them
// ("libtinfo.so.6"...).
std::vector<std::string> LibrariesOf(const std::string& program);

// A command line that runs a program with some files covered in a private
// mount namespace (tests/private_mounts_main.cc), for RunProcess or a
// PtySession alike: what the program and its children see is a machine on
// which those libraries cannot be loaded or those directories are noexec.
class PrivateMounts {
 public:
  PrivateMounts();

  // An empty file over `library`: loading it fails with "file too short".
  void MakeUnloadable(const std::string& library);
  // A fresh, empty tmpfs on `dir` from which nothing can be executed.
  void MountNoexec(const std::string& dir);

  std::vector<std::string> Command(const std::vector<std::string>& argv) const;

 private:
  test::TempDir dir_;
  std::string empty_file_;
  std::vector<std::string> mounts_;
};

}  // namespace tarvenix::e2e

#endif  // TESTS_UNLOADABLE_LIBRARIES_H_
