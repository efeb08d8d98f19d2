# The JDK 17 that builds the bootstrap and test fixtures, and the runtime that
# jlink makes for build/dist/jre.
find_package(Java 17 REQUIRED COMPONENTS Runtime Development)
get_filename_component(_javac_real ${Java_JAVAC_EXECUTABLE} REALPATH)
get_filename_component(_jdk_bin ${_javac_real} DIRECTORY)
get_filename_component(TARVENIX_JDK_HOME ${_jdk_bin} DIRECTORY)
find_program(TARVENIX_JLINK jlink HINTS ${_jdk_bin} REQUIRED NO_DEFAULT_PATH)
find_program(TARVENIX_JAR jar HINTS ${_jdk_bin} REQUIRED NO_DEFAULT_PATH)

set(TARVENIX_JRE_DIR ${TARVENIX_DIST_DIR}/jre)
add_custom_command(
  OUTPUT ${TARVENIX_JRE_DIR}/release
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${TARVENIX_JRE_DIR}
  COMMAND ${TARVENIX_JLINK} --add-modules java.base,java.prefs,java.logging
          --strip-debug --no-header-files --no-man-pages --compress=2
          --output ${TARVENIX_JRE_DIR}
  COMMENT "Making build/dist/jre with jlink"
  VERBATIM)
add_custom_target(jre ALL DEPENDS ${TARVENIX_JRE_DIR}/release)
