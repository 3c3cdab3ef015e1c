# The voice select dialog (bank and category lists, audition writes, Cancel restoring the voice)
# and the voice list by category form, against the console with its recording port.
kt_add_console_qtest(tst_voicelist SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_voicelist.cpp
  LIBS kt_dialogs)
target_include_directories(tst_voicelist PRIVATE ${CMAKE_SOURCE_DIR}/tests/transport
  ${CMAKE_SOURCE_DIR}/tests/runtime/utilities)

# The store dialog: name rules, bank filter, a store that fails.
kt_add_console_qtest(tst_storedialog SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_storedialog.cpp
  LIBS kt_dialogs)
target_include_directories(tst_storedialog PRIVATE ${CMAKE_SOURCE_DIR}/tests/transport
  ${CMAKE_SOURCE_DIR}/tests/runtime/utilities)

# Pictures of the three dialogs on the installed definition set.
kt_add_console_qtest(tst_voiceselectscreenshots
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_voiceselectscreenshots.cpp LIBS kt_dialogs)
target_include_directories(tst_voiceselectscreenshots PRIVATE ${CMAKE_SOURCE_DIR}/tests/transport
  ${CMAKE_SOURCE_DIR}/tests/runtime/utilities)
kt_screenshot_test(tst_voiceselectscreenshots)
