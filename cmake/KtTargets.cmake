# Helpers shared by every folder of the tree.

# kt_add_test(<name> <command> [<argument>...])
# Every CTest test is registered through this. The test runs in a folder of its own,
# <build>/test-homes/<name>, emptied at the start of each run: its home (Qt's test-mode settings
# live there), XDG folders and TMPDIR (cmake/testhome.sh). <command> may name a target.
function(kt_add_test name command)
  if(TARGET ${command})
    set(command "$<TARGET_FILE:${command}>")
  endif()
  add_test(NAME ${name}
    COMMAND "${KT_TEST_HOME_RUNNER}" "${CMAKE_BINARY_DIR}/test-homes/${name}" ${command} ${ARGN})
endfunction()
set(KT_TEST_HOME_RUNNER "${CMAKE_CURRENT_LIST_DIR}/testhome.sh")

# kt_add_qtest(<name> SOURCES <files...> LIBS <targets...>)
# One QtTest executable per class under test, registered with CTest under its own name.
# Tests run offscreen, in Qt's test mode for standard paths, with the bundle's libraries found.
function(kt_add_qtest name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  kt_add_test(${name} ${name})
  set_tests_properties(${name} PROPERTIES
    ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false"
    TIMEOUT 300)
endfunction()
