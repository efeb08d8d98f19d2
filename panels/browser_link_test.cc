/*
 * Runs addresses through OpenInBrowser with a fake runner, so no browser is started. The table
 * test checks which addresses reach the runner and in what form; the second test covers a runner
 * that fails after the address was accepted.
 */
#include "panels/browser_link.h"

#include <gtest/gtest.h>

#include "runtime/runtime_test_support.h"

namespace tarvenix {
namespace {

TEST(BrowserLinkTest, HandsOnlyWebAndMailAddressesToXdgOpen) {
  struct Case {
    const char* address;
    bool opened;
  };
  const Case cases[] = {
      {"https://www.brevalon.example/legal/terms-of-use", true},
      {"http://a.example/x?y=1&z=$HOME;rm -rf", false},  // a blank: not one address
      {"http://a.example/x?y=1&z=$HOME;$(id)", true},    // one argument, no shell to read it
      {"HTTPS://A.EXAMPLE", true},
      {"ftp://files.example/pub", true},
      {"mailto:support@brevalon.example", true},
      {"mailto:", false},
      {"--help", false},
      {"-https://a.example", false},
      {"file:///etc/passwd", false},
      {"/usr/bin/xterm", false},
      {"javascript:alert(1)", false},
      {"https:", false},
      {"https://", false},
      {"https:///local", false},
      {"https://a.example/\nsecond", false},
      {"", false},
  };
  for (const Case& c : cases) {
    // A fresh runner for each case keeps the command counts below at exactly one or zero.
    test::FakeRunner runner;
    bool waited = false;
    // The wait option is captured here because the recorded command holds only the program and its
    // arguments.
    runner.answer = [&](const std::vector<std::string>&, const ProcessRunner::Options& options) {
      waited = options.wait;
      return ProcessRunner::Result{.started = true, .exit_code = 0};
    };
    std::string err;
    EXPECT_EQ(OpenInBrowser(runner, c.address, &err), c.opened) << c.address;
    if (c.opened) {
      ASSERT_EQ(runner.commands.size(), 1u) << c.address;
      EXPECT_EQ(runner.commands[0], (std::vector<std::string>{"xdg-open", c.address}));
      // The browser may stay open for hours; the page must not wait for it.
      EXPECT_FALSE(waited) << c.address;
    } else {
      // A refused address must be stopped before the runner is reached, so the message has to come
      // from the form check.
      EXPECT_TRUE(runner.commands.empty()) << c.address;
      EXPECT_EQ(err, std::string("Cannot open \"") + c.address + "\": not a web or mail address");
    }
  }
}

TEST(BrowserLinkTest, AProgramThatCannotStartIsReported) {
  test::FakeRunner runner;
  // The address passes the form check, so this failure is the runner's, and its error text must
  // appear unchanged after the program's name.
  runner.answer = [](const std::vector<std::string>&, const ProcessRunner::Options&) {
    return ProcessRunner::Result{.started = false, .error = "xdg-open: No such file or directory"};
  };
  std::string err;
  EXPECT_FALSE(OpenInBrowser(runner, "https://a.example", &err));
  EXPECT_EQ(err,
            "Cannot open \"https://a.example\" with xdg-open: xdg-open: No such file or directory");
}

}  // namespace
}  // namespace tarvenix
