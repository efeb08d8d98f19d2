# Builds build/dist/Tarvenix-6.18.1-installer from tarvenix.xml and the small
# demo payload. Included by the top-level CMakeLists.txt after every folder, so
# that the targets it uses exist.

set(TARVENIX_INSTALLER ${TARVENIX_DIST_DIR}/Tarvenix-6.18.1-installer)
set(_description ${CMAKE_CURRENT_LIST_DIR}/tarvenix.xml)

# The native code goes into the archive without its debug sections and its
# symbol table (the dynamic symbols that loading needs stay): every user
# downloads it and the bootstrap inflates it at each start, while only a
# developer's debugger reads them. Sanitizer builds keep them, so that their
# reports from an installed engine still name the lines.
set(_engine $<TARGET_FILE:tarvenix-engine>)
set(_graphical $<TARGET_FILE:tarvenix-graphical>)
set(_native_depends tarvenix-engine tarvenix-graphical)
if(NOT SANITIZE AND NOT SANITIZE_THREAD)
  set(_native ${TARVENIX_DIST_DIR}/native)
  add_custom_command(
    OUTPUT ${_native}/tarvenix-engine ${_native}/tarvenix-graphical.so
    COMMAND ${CMAKE_COMMAND} -E make_directory ${_native}
    COMMAND ${CMAKE_OBJCOPY} --strip-all ${_engine} ${_native}/tarvenix-engine
    COMMAND ${CMAKE_OBJCOPY} --strip-all ${_graphical} ${_native}/tarvenix-graphical.so
    DEPENDS tarvenix-engine tarvenix-graphical
    COMMENT "Native code for the archive, without debug sections and symbol tables"
    VERBATIM)
  set(_engine ${_native}/tarvenix-engine)
  set(_graphical ${_native}/tarvenix-graphical.so)
  set(_native_depends ${_engine} ${_graphical})
endif()
# Every entry takes the payload's own time, so that rebuilding the engine or
# the bootstrap with the same bytes gives the same installer.
set(_args
  -D launcher=$<TARGET_FILE:launcher>
  -D engine=${_engine}
  -D graphical=${_graphical}
  -D bootstrap=${TARVENIX_BOOTSTRAP_CLASSES_DIR}
  -D resources=${PROJECT_SOURCE_DIR}/resources
  -D payload=${TARVENIX_DEMO_PAYLOAD_DIR}
  --fixed-time 1710504000
  ${_description})
# The exact arguments, one a line, for the test that builds it a second time.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/examples/tarvenix/installer-args.txt
     CONTENT "$<JOIN:${_args},\n>\n")
file(GLOB_RECURSE _resources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/resources/*)
add_custom_command(
  OUTPUT ${TARVENIX_INSTALLER}
  COMMAND $<TARGET_FILE:tarvenix-compile> --quiet -o ${TARVENIX_INSTALLER} ${_args}
  DEPENDS tarvenix-compile launcher ${_native_depends} ${_description}
          ${_resources}
          ${TARVENIX_DEMO_PAYLOAD_STAMP} ${CMAKE_BINARY_DIR}/bootstrap/classes.stamp
  COMMENT "Compiling build/dist/Tarvenix-6.18.1-installer"
  VERBATIM)
add_custom_target(tarvenix_installer ALL DEPENDS ${TARVENIX_INSTALLER})
add_dependencies(tarvenix_installer tarvenix_demo_payload bootstrap_classes)

add_dependencies(compiler_tests tarvenix_installer jre)
target_compile_definitions(compiler_tests PRIVATE
  TARVENIX_INSTALLER_ARGS_FILE="${CMAKE_BINARY_DIR}/examples/tarvenix/installer-args.txt")
