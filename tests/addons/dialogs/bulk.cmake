# The bulk receive and transmit dialogs: their state tables, time-outs and the add-on's editors
# against the console with its recording port, and transfers of whole banks against the
# simulated instrument (with a screenshot of each dialog).
foreach(_test tst_bulkdialogs tst_bulkendtoend)
  kt_add_console_qtest(${_test} SOURCES ${CMAKE_CURRENT_LIST_DIR}/${_test}.cpp
    ${CMAKE_CURRENT_LIST_DIR}/bulkrig.h ${CMAKE_CURRENT_LIST_DIR}/bulktestsupport.h
    ${CMAKE_SOURCE_DIR}/tests/runtime/utilities/fakedialogs.h
    LIBS kt_dialogs)
  target_include_directories(${_test} PRIVATE ${CMAKE_SOURCE_DIR}/tests/runtime/utilities)
endforeach()
kt_screenshot_test(tst_bulkendtoend)

# The dialogs against a small console: reports from other threads and the progress window. The dialogs' sources are built into
# the test on their own, so that a ThreadSanitizer build of it needs little else.
set(_bulk_dialog_sources receivedialog.cpp receivedialog.h transmitdialog.cpp transmitdialog.h
  bulkdialogparts.h dialogform.h)
list(TRANSFORM _bulk_dialog_sources PREPEND ${CMAKE_SOURCE_DIR}/addons/dialogs/)
kt_add_qtest(tst_bulkthreads SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_bulkthreads.cpp
  ${CMAKE_CURRENT_LIST_DIR}/bulktestsupport.h
  ${_bulk_dialog_sources} LIBS kt_test_support kt5_7_pte21_qtsltserver kt5_7_pte21_utilities
  kt5_7_pte21_widgets)
target_include_directories(tst_bulkthreads PRIVATE ${CMAKE_SOURCE_DIR}/addons/dialogs
  ${CMAKE_SOURCE_DIR}/include)
