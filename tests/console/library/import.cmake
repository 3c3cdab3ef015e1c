# Import of every file form through the library file, on the definition set of the build's bundle.
kt_add_qtest(tst_libraryimport SOURCES tst_libraryimport.cpp converterfixture.h
  ${CMAKE_SOURCE_DIR}/tests/runtime/utilities/fakedialogs.h LIBS kt5_7_pte21_console)
target_include_directories(tst_libraryimport PRIVATE ${CMAKE_SOURCE_DIR}/tests/runtime/utilities
  ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(tst_libraryimport PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}")
add_dependencies(tst_libraryimport kt_installation)
