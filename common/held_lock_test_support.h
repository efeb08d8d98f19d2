#ifndef COMMON_HELD_LOCK_TEST_SUPPORT_H_
#define COMMON_HELD_LOCK_TEST_SUPPORT_H_

#include <fcntl.h>
#include <sys/file.h>

#include <string>

#include <gtest/gtest.h>

#include "common/scoped_fd.h"
#include "common/test_support.h"

namespace tarvenix::test {

// Another run holding the lock file `path`: `holder` (its description, as
// a run records itself there) written to it, then the advisory lock the
// installers and uninstallers take, held while the result lives.
inline ScopedFd HoldLockFile(const std::string& path, const std::string& holder) {
  WriteFile(path, holder);
  ScopedFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  EXPECT_TRUE(fd.valid()) << path;
  EXPECT_EQ(::flock(fd.get(), LOCK_EX | LOCK_NB), 0) << path;
  return fd;
}

}  // namespace tarvenix::test

#endif  // COMMON_HELD_LOCK_TEST_SUPPORT_H_
