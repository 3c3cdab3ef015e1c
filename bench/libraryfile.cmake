# Library file: the image built, the full file saved, opened for import and loaded back.
add_executable(bench_libraryfile bench_libraryfile.cpp)
target_compile_definitions(bench_libraryfile PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}")
target_link_libraries(bench_libraryfile PRIVATE kt5_7_pte21_console benchmark::benchmark)
add_dependencies(bench_libraryfile kt_installation)
