#ifndef COMPILER_COMPILER_VERSION_H_
#define COMPILER_COMPILER_VERSION_H_

namespace tarvenix {

// The compiler's own version, raised with each change to what it writes or
// accepts.
inline constexpr char kCompilerVersion[] = "1.1";
// The description format the compiler reads (<installer-description format="1">).
inline constexpr int kDescriptionFormat = 1;

}  // namespace tarvenix

#endif  // COMPILER_COMPILER_VERSION_H_
