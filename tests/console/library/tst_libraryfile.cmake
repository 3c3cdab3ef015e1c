# Library file: layout, image, save, open and stream, on the installed definition set.
kt_add_qtest(tst_libraryfile SOURCES ${CMAKE_CURRENT_SOURCE_DIR}/tst_libraryfile.cpp
  LIBS kt5_7_pte21_console)
target_include_directories(tst_libraryfile PRIVATE ${CMAKE_SOURCE_DIR}/tests/runtime/utilities)
target_compile_definitions(tst_libraryfile PRIVATE KT_INSTALLATION_ROOT="${PROJECT_SOURCE_DIR}/installation")
