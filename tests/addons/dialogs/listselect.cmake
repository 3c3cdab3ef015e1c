# The arpeggio, phrase and wave selectors against the real console with its recording port:
# browsing writes at once, Cancel writes the value found at opening back, the parameter follows
# the edit voice's type, the drum key and the element; and their screenshots.
kt_add_console_qtest(tst_listselect SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_listselect.cpp
  ${CMAKE_SOURCE_DIR}/tests/runtime/utilities/fakedialogs.h LIBS kt_dialogs)
target_include_directories(tst_listselect PRIVATE ${CMAKE_SOURCE_DIR}/tests/transport
  ${CMAKE_SOURCE_DIR}/tests/runtime/utilities)
kt_screenshot_test(tst_listselect)
