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

# kt_test_time_limit(<test> <seconds>)
# A test's time limit: a safety net against a hang, sized for the plain build on a busy machine.
# Sanitizer builds run the same tests several times slower and raise KT_TEST_TIMEOUT_SCALE
# (tools/sanitize.sh). Called in the folder that added the test.
set(KT_TEST_TIMEOUT_SCALE 1 CACHE STRING "Multiplies every test's time limit")
function(kt_test_time_limit test seconds)
  math(EXPR limit "${seconds} * ${KT_TEST_TIMEOUT_SCALE}")
  set_tests_properties(${test} PROPERTIES TIMEOUT ${limit})
endfunction()

# kt_add_qtest(<name> [SHARDS <n>] SOURCES <files...> LIBS <targets...>)
# One QtTest executable per class under test, registered with CTest under its own name.
# Tests run offscreen, in Qt's test mode for standard paths, with the bundle's libraries found.
# With SHARDS, a test of long tables runs as n tests <name>_1 ... <name>_n that share its rows out
# (cmake/qtestshard.sh), so that no process of it runs long and the shares run side by side; the
# test <name>_shards checks that the shares together run every row the test lists, each once.
# The tests learn KT_TEST_TIMEOUT_SCALE from their environment, for waits of their own.
function(kt_add_qtest name)
  cmake_parse_arguments(ARG "" "SHARDS" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE Qt6::Test ${ARG_LIBS})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY "${CMAKE_BINARY_DIR}/tests")
  if(ARG_SHARDS)
    set(tests "")
    foreach(share RANGE 1 ${ARG_SHARDS})
      kt_add_test(${name}_${share} "${KT_QTEST_SHARD_RUNNER}" ${share} ${ARG_SHARDS}
        $<TARGET_FILE:${name}>)
      list(APPEND tests ${name}_${share})
    endforeach()
    kt_add_test(${name}_shards "${KT_QTEST_SHARD_RUNNER}" --check ${ARG_SHARDS}
      $<TARGET_FILE:${name}>)
    list(APPEND tests ${name}_shards)
  else()
    kt_add_test(${name} ${name})
    set(tests ${name})
  endif()
  foreach(test IN LISTS tests)
    set_tests_properties(${test} PROPERTIES
      ENVIRONMENT "QT_QPA_PLATFORM=offscreen;QT_LOGGING_RULES=qt.qpa.*=false;KT_TEST_TIMEOUT_SCALE=${KT_TEST_TIMEOUT_SCALE}")
    kt_test_time_limit(${test} 300)
  endforeach()
endfunction()
set(KT_QTEST_SHARD_RUNNER "${CMAKE_CURRENT_LIST_DIR}/qtestshard.sh")

# Collects into <out> every target defined in <dir> and the folders below it.
function(kt_collect_targets dir out)
  get_property(targets DIRECTORY "${dir}" PROPERTY BUILDSYSTEM_TARGETS)
  get_property(subdirs DIRECTORY "${dir}" PROPERTY SUBDIRECTORIES)
  foreach(sub IN LISTS subdirs)
    kt_collect_targets("${sub}" sub_targets)
    list(APPEND targets ${sub_targets})
  endforeach()
  set(${out} ${targets} PARENT_SCOPE)
endfunction()

# kt_bundle_libraries_stay_mapped(), called once all targets exist: every shared library and
# module built into the plug-in's bundle is linked with -z nodelete, so that once loaded it stays
# mapped, whoever unloads it (the host's loader, the shell's add-on scan). Qt keeps pointers into
# the library that first used a type (its type registry holds that library's description of the
# type, Qt's own enums among them) and into code handed to it for the life of the process; a
# host that unloads the plug-in and loads it again finds them all where they were. Libraries
# built elsewhere (the tests' add-ons and plug-ins) unload as usual. The rule knows a bundle
# library by its output folder only; the test bundle_libraries_stay_mapped reads every library
# of the built bundle for the flag, so one placed there another way does not go unnoticed.
function(kt_bundle_libraries_stay_mapped)
  kt_collect_targets("${CMAKE_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(dir ${target} LIBRARY_OUTPUT_DIRECTORY)
    if(type MATCHES "^(SHARED|MODULE)_LIBRARY$" AND dir STREQUAL KT_BUNDLE_LIB_DIR)
      target_link_options(${target} PRIVATE LINKER:-z,nodelete)
    endif()
  endforeach()
endfunction()
