# The Common LFO window: one element switch toggled, from the click to the message bytes at the
# port, beside the console's write alone.
add_executable(bench_comlfo bench_comlfo.cpp benchconsole.h bundlebenchmain.h lastmessageport.h
  paramwriteloop.h)
target_compile_definitions(bench_comlfo PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}")
target_link_libraries(bench_comlfo PRIVATE kt_voicelfo kt5_7_pte21_console
  kt5_7_pte21_qtsltserver benchmark::benchmark)
add_dependencies(bench_comlfo kt_installation)
