# Each test function of a QtTest program as a ctest test of its own, so that ctest
# runs them in parallel and names the one that fails.
#
# After every link the program lists its own test functions (QTest's -functions),
# and ctest reads that list when it runs: a new test function is registered by the
# next build, and a program whose list cannot be read fails the build.
#
#   tessarol_qtest_discover(TARGET [AREAS])
#
# AREAS: the program holds several test classes; it names them with -classes, and
# runs one given as its first argument (see EditorTestMain.cpp).
# Tests are named CLASS.function and run on the offscreen platform.

set(TESSAROL_QTEST_LISTER "${CMAKE_CURRENT_LIST_DIR}/ListQtTests.cmake")

function(tessarol_qtest_discover target)
  cmake_parse_arguments(arg "AREAS" "" "" ${ARGN})
  set(list_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_functions.cmake")
  set(include_file "${CMAKE_CURRENT_BINARY_DIR}/${target}_include.cmake")
  add_custom_command(TARGET ${target} POST_BUILD
    COMMAND "${CMAKE_COMMAND}" -D "EXE=$<TARGET_FILE:${target}>" -D "OUT=${list_file}" -D "AREAS=${arg_AREAS}"
            -P "${TESSAROL_QTEST_LISTER}"
    BYPRODUCTS "${list_file}"
    COMMENT "Listing the test functions of ${target}"
    VERBATIM)
  file(WRITE "${include_file}"
    "if(EXISTS \"${list_file}\")\n"
    "  include(\"${list_file}\")\n"
    "else()\n"
    "  add_test(${target}_NOT_BUILT ${target}_NOT_BUILT)\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES "${include_file}")
endfunction()
