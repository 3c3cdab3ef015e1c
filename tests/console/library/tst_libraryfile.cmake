# Library file: layout, image, save, open and stream, on the installed definition set.
kt_add_qtest(tst_libraryfile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_libraryfile.cpp
  LIBS kt5_7_pte21_console kt_test_support)
target_include_directories(tst_libraryfile PRIVATE ${CMAKE_SOURCE_DIR}/tests/runtime/utilities)
