# The setup dialog and the preset receive dialog: against the real console, a port pair that
# lists its ports as the shell's does, and the simulated instrument; their screenshots.
foreach(_test tst_setupdialog tst_presetreceivedialog)
  kt_add_console_qtest(${_test} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_test}.cpp LIBS kt_dialogs)
  target_include_directories(${_test} PRIVATE ${CMAKE_SOURCE_DIR}/tests/transport)
  kt_screenshot_test(${_test})
endforeach()
