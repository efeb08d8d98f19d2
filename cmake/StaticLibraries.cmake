# The engine has to start on desktops that lack libedit, pugixml and what they
# pull in (libtinfo, libbsd, libmd), so those come from their static archives;
# only the libraries that the delivered Java runtime itself needs stay shared.

find_package(PkgConfig REQUIRED)
pkg_check_modules(LIBEDIT REQUIRED libedit)

# Archives in link order: each one's dependencies after it.
set(_archives)
foreach(name edit tinfo bsd md)
  find_library(TARVENIX_LIB${name}_ARCHIVE NAMES lib${name}.a REQUIRED)
  list(APPEND _archives ${TARVENIX_LIB${name}_ARCHIVE})
endforeach()

add_library(tarvenix_libedit_static INTERFACE)
target_include_directories(tarvenix_libedit_static SYSTEM INTERFACE ${LIBEDIT_INCLUDE_DIRS})
target_compile_options(tarvenix_libedit_static INTERFACE ${LIBEDIT_CFLAGS_OTHER})
target_link_libraries(tarvenix_libedit_static INTERFACE ${_archives})
