# Activating the property page with its workspace and menus, and removing it, beside an empty
# main window of the same size shown in the same run.
add_executable(bench_pageactivate bench_pageactivate.cpp)
target_compile_definitions(bench_pageactivate PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}")
target_link_libraries(bench_pageactivate PRIVATE kt5_7_pte21_genericeditor kt5_7_hostparts
  kt_test_support benchmark::benchmark)
add_dependencies(bench_pageactivate kt_installation)
