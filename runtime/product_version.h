#ifndef RUNTIME_PRODUCT_VERSION_H_
#define RUNTIME_PRODUCT_VERSION_H_

#include <string>

namespace tarvenix {

// The entry of a product archive that holds its build's version.
inline constexpr const char* kProductPomEntry = "META-INF/maven/com.bv.lumivane/mcu/pom.properties";
// The same facts in a build tree, relative to the working directory.
inline constexpr const char* kBuildPomFile = "target/maven-archiver/pom.properties";

// The product version of the archive at `archive_path`: the key "version" of
// its kProductPomEntry, read as properties text; failing that (archive,
// entry or key missing), of `working_dir`/kBuildPomFile; failing that,
// "0.0.0". A release-candidate suffix is cut off from its last "-RC" on
// ("6.18.1-RC2" gives "6.18.1").
std::string GetProductVersion(const std::string& archive_path, const std::string& working_dir);

}  // namespace tarvenix

#endif  // RUNTIME_PRODUCT_VERSION_H_
