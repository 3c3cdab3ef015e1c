# The library file actions and the main toolbar, against the real console (file dialogs and
# message boxes answered by FakeDialogs, editors opened at fake client services).
foreach(_test tst_fileactions tst_toolbar)
  kt_add_console_qtest(${_test} SOURCES ${_test}.cpp
    ${CMAKE_SOURCE_DIR}/tests/runtime/utilities/fakedialogs.h LIBS kt_dialogs)
  target_include_directories(${_test} PRIVATE ${CMAKE_SOURCE_DIR}/tests/runtime/utilities
    ${CMAKE_SOURCE_DIR}/tests/console/library)
endforeach()
kt_screenshot_test(tst_toolbar)
