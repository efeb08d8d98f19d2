# cmake -DNM=<nm> -DMODULE=<shared object> -DOUTPUT=<file> -P DynamicList.cmake
#
# Writes a linker dynamic list (--dynamic-list) of every name in the dynamic
# symbol table of MODULE, defined there or not: the names through which a
# module that an executable loads may bind to that executable. Names that the
# executable does not define are ignored by the linker.
foreach(var NM MODULE OUTPUT)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "DynamicList.cmake: ${var} is not set")
  endif()
endforeach()
execute_process(
  COMMAND ${NM} -D -P ${MODULE}
  OUTPUT_VARIABLE symbols
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${MODULE}: cannot list its dynamic symbols with ${NM}: ${errors}")
endif()
# POSIX format: "name type [value size]" a line; versioned names of the
# system's libraries ("malloc@GLIBC_2.2.5") are not ours.
string(REGEX MATCHALL "[^\n]+" lines "${symbols}")
set(names)
foreach(line IN LISTS lines)
  string(REGEX MATCH "^[^ @]+ " name "${line}")
  if(name)
    string(STRIP "${name}" name)
    list(APPEND names "${name}")
  endif()
endforeach()
list(REMOVE_DUPLICATES names)
list(SORT names)
if(NOT names)
  message(FATAL_ERROR "${MODULE}: no dynamic symbols")
endif()
set(text "{\n")
foreach(name IN LISTS names)
  string(APPEND text "  \"${name}\";\n")
endforeach()
string(APPEND text "};\n")
file(WRITE ${OUTPUT} "${text}")
