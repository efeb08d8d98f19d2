# The graphical mode: GTK 3 in a module that the engine opens at run time
# (framework/install/graphical_frontend.h). Its libraries are compiled as
# position-independent code and linked only into the module; they see the
# engine's headers but link none of the engine's libraries: the module
# resolves those symbols against the engine that loads it.

pkg_check_modules(GTK3 REQUIRED IMPORTED_TARGET gtk+-3.0)

# The engine libraries whose headers graphical code may include, lowest first.
set(TARVENIX_ENGINE_LIBRARIES common archive framework_base framework_console framework_files
    framework_unpack framework_install framework_uninstall runtime panels)

# tarvenix_graphical_library(NAME [VIEWS engine libraries...])
# Static library NAME from this folder's *.cc, for the graphical module only.
function(tarvenix_graphical_library name)
  cmake_parse_arguments(ARG "" "" "VIEWS;DEPS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cc)
  list(FILTER srcs EXCLUDE REGEX "(_test|_main|test_support)\\.cc$")
  add_library(${name} STATIC ${srcs})
  set_target_properties(${name} PROPERTIES POSITION_INDEPENDENT_CODE ON)
  tarvenix_include_view(${name} PUBLIC)
  foreach(lib ${ARG_VIEWS})
    target_include_directories(${name} PUBLIC ${CMAKE_BINARY_DIR}/include-views/${lib})
  endforeach()
  target_include_directories(${name} SYSTEM PUBLIC
    $<TARGET_PROPERTY:pugixml::static,INTERFACE_INCLUDE_DIRECTORIES>)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS} PkgConfig::GTK3)
  tarvenix_defaults(${name})
endfunction()
