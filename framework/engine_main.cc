// The engine's entry. Until the installer framework runs here, the engine
// reports the hand-over it received, one item a line, in this form (values
// exactly as received, nothing quoted or escaped):
//
//   mode install|uninstall
//   archive PATH
//   java-home PATH
//   property NAME=VALUE      one line per property, in name order
//   argument VALUE           one line per user argument, in order
//
// and exits 0. A malformed command line gives one line on stderr and exit 1.

#include <cstdio>
#include <string>

#include "framework/hand_over.h"

int main(int argc, char** argv) {
  tarvenix::HandOver hand_over;
  std::string err;
  if (!tarvenix::ParseHandOver(argc, argv, &hand_over, &err)) {
    std::fprintf(stderr, "tarvenix-engine: %s\n", err.c_str());
    return 1;
  }
  std::printf("mode %s\n", tarvenix::ModeName(hand_over.mode));
  std::printf("archive %s\n", hand_over.archive.c_str());
  std::printf("java-home %s\n", hand_over.java_home.c_str());
  for (const auto& [name, value] : hand_over.properties) {
    std::printf("property %s=%s\n", name.c_str(), value.c_str());
  }
  for (const std::string& arg : hand_over.user_args) std::printf("argument %s\n", arg.c_str());
  return std::fflush(stdout) == 0 ? 0 : 1;
}
