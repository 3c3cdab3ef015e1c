# One value-and-send step of the control-surface manager beside the controller's write alone.
add_executable(bench_remoteparam bench_remoteparam.cpp bundlebenchmain.h lastmessageport.h)
target_compile_definitions(bench_remoteparam PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}"
  KT_REMOTE_FIXTURES="${CMAKE_SOURCE_DIR}/tests/console/remote/data")
target_link_libraries(bench_remoteparam PRIVATE kt5_7_pte21_console benchmark::benchmark)
add_dependencies(bench_remoteparam kt_installation)
