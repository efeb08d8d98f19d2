# Builds build/dist/Scoutrel-2.4.0-installer from scoutrel.xml and its small
# payload. Included by the top-level CMakeLists.txt after the Tarvenix
# installer, whose native code for the archive (_engine, _graphical and what
# makes them, _native_depends) it shares.

set(SCOUTREL_INSTALLER ${TARVENIX_DIST_DIR}/Scoutrel-2.4.0-installer)
set(_scoutrel_src ${CMAKE_CURRENT_LIST_DIR})
set(_scoutrel_out ${CMAKE_BINARY_DIR}/examples/scoutrel)
set(_scoutrel_payload ${_scoutrel_out}/payload)
set(_scoutrel_stamp ${_scoutrel_out}/payload.stamp)
set(_scoutrel_description ${_scoutrel_src}/scoutrel.xml)

# updater.jar, the product's updater: the file whose open handle marks a
# running Scoutrel for its uninstaller.
file(GLOB_RECURSE _updater_srcs CONFIGURE_DEPENDS ${_scoutrel_src}/updater/*.java)
set(_updater_classes ${_scoutrel_out}/classes/updater)
set(_updater_jar ${_scoutrel_out}/updater.jar)
add_custom_command(
  OUTPUT ${_updater_jar}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_updater_classes}
  COMMAND ${Java_JAVAC_EXECUTABLE} --release 17 -encoding UTF-8 -Xlint:all -Werror
          -d ${_updater_classes} ${_updater_srcs}
  COMMAND ${CMAKE_COMMAND} -E rm -f ${_updater_jar}
  COMMAND ${TARVENIX_JAR} --create --file ${_updater_jar}
          --main-class com.brevalon.scoutrel.updater.Main -C ${_updater_classes} .
  DEPENDS ${_updater_srcs}
  COMMENT "Building Scoutrel's updater.jar"
  VERBATIM)

# The payload tree: the files kept in this folder, the updater, and the
# uninstaller's start script, icon and runtime copy shared with Tarvenix.
file(GLOB_RECURSE _scoutrel_files CONFIGURE_DEPENDS ${_scoutrel_src}/payload/*)
set(_scripts_dir ${PROJECT_SOURCE_DIR}/payload-scripts)
set(_uninstall_icon ${TARVENIX_DEMO_PAYLOAD_DIR}/core/Uninstaller/uninstall.ico)
add_custom_command(
  OUTPUT ${_scoutrel_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${_scoutrel_payload}
  COMMAND ${CMAKE_COMMAND} -E copy_directory ${_scoutrel_src}/payload ${_scoutrel_payload}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${_scoutrel_payload}/core/plugins
          ${_scoutrel_payload}/core/Uninstaller ${_scoutrel_payload}/jrebundle/Uninstaller
  COMMAND ${CMAKE_COMMAND} -E copy ${_updater_jar} ${_scoutrel_payload}/core/plugins/updater.jar
  COMMAND ${CMAKE_COMMAND} -E copy ${_scripts_dir}/uninstall.sh ${_uninstall_icon}
          ${_scoutrel_payload}/core/Uninstaller/
  COMMAND ${CMAKE_COMMAND} -E copy ${_scripts_dir}/copy_jre.sh
          ${_scoutrel_payload}/jrebundle/Uninstaller/
  COMMAND ${CMAKE_COMMAND} -E touch ${_scoutrel_stamp}
  DEPENDS ${_scoutrel_files} ${_updater_jar} ${_scripts_dir}/uninstall.sh
          ${_scripts_dir}/copy_jre.sh ${TARVENIX_DEMO_PAYLOAD_STAMP}
  COMMENT "Staging the Scoutrel payload"
  VERBATIM)

set(_scoutrel_args
  -D launcher=$<TARGET_FILE:launcher>
  -D engine=${_engine}
  -D graphical=${_graphical}
  -D bootstrap=${TARVENIX_BOOTSTRAP_CLASSES_DIR}
  -D resources=${PROJECT_SOURCE_DIR}/resources
  -D here=${_scoutrel_src}
  -D payload=${_scoutrel_payload}
  --fixed-time 1710504000
  ${_scoutrel_description})
add_custom_command(
  OUTPUT ${SCOUTREL_INSTALLER}
  COMMAND $<TARGET_FILE:tarvenix-compile> --quiet -o ${SCOUTREL_INSTALLER} ${_scoutrel_args}
  DEPENDS tarvenix-compile launcher ${_native_depends} ${_scoutrel_description}
          ${_scoutrel_src}/CustomLangPack.xml_eng ${_resources} ${_scoutrel_stamp}
          ${CMAKE_BINARY_DIR}/bootstrap/classes.stamp
  COMMENT "Compiling build/dist/Scoutrel-2.4.0-installer"
  VERBATIM)
add_custom_target(scoutrel_installer ALL DEPENDS ${SCOUTREL_INSTALLER})
add_dependencies(scoutrel_installer tarvenix_demo_payload bootstrap_classes)

add_dependencies(e2e_tests scoutrel_installer)
