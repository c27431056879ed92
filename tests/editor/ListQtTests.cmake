# Run after a QtTest program is linked (see QtTests.cmake): writes OUT, one add_test
# for each test function that the program EXE lists, of each class when AREAS.

# The names QTest's -functions prints for the program, or for one of its areas.
function(list_functions result)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "${EXE}" ${ARGN} -functions
                  OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE code)
  if(NOT code EQUAL 0)
    message(FATAL_ERROR "${EXE} ${ARGN} -functions failed (${code}):\n${text}${errors}")
  endif()
  string(REGEX REPLACE "\r?\n" ";" lines "${text}")
  set(names)
  foreach(line IN LISTS lines)
    if(line MATCHES "^([A-Za-z_][A-Za-z0-9_]*)\\(\\)$")
      list(APPEND names "${CMAKE_MATCH_1}")
    elseif(NOT line STREQUAL "")
      message(FATAL_ERROR "${EXE} ${ARGN} -functions printed a line that names no test function: ${line}")
    endif()
  endforeach()
  if(NOT names)
    message(FATAL_ERROR "${EXE} ${ARGN} -functions lists no test function")
  endif()
  set(${result} "${names}" PARENT_SCOPE)
endfunction()

set(content "")
macro(add_functions class)
  foreach(fn IN LISTS functions)
    set(name "${class}.${fn}")
    string(APPEND content "add_test([=[${name}]=] [=[${EXE}]=] ${ARGN} [=[${fn}]=])\n"
                          "set_tests_properties([=[${name}]=] PROPERTIES ENVIRONMENT QT_QPA_PLATFORM=offscreen)\n")
  endforeach()
endmacro()

if(AREAS)
  execute_process(COMMAND "${CMAKE_COMMAND}" -E env QT_QPA_PLATFORM=offscreen "${EXE}" -classes
                  OUTPUT_VARIABLE text ERROR_VARIABLE errors RESULT_VARIABLE code)
  string(STRIP "${text}" text)
  if(NOT code EQUAL 0 OR text STREQUAL "")
    message(FATAL_ERROR "${EXE} -classes failed (${code}):\n${text}${errors}")
  endif()
  string(REGEX REPLACE "[\r\n]+" ";" classes "${text}")
  foreach(class IN LISTS classes)
    list_functions(functions "${class}")
    add_functions("${class}" "${class}")
  endforeach()
else()
  list_functions(functions)
  get_filename_component(program "${EXE}" NAME_WE)
  add_functions("${program}")
endif()

file(WRITE "${OUT}" "${content}")
