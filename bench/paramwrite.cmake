# One parameter write through the console beside the controller's write alone.
add_executable(bench_paramwrite bench_paramwrite.cpp bundlebenchmain.h lastmessageport.h
  paramwriteloop.h)
target_compile_definitions(bench_paramwrite PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}")
target_link_libraries(bench_paramwrite PRIVATE kt5_7_pte21_console benchmark::benchmark)
add_dependencies(bench_paramwrite kt_installation)
