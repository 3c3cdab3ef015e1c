# The User LFO window: a template fill of sixteen steps from the selector to the last message at
# the port, repaint included, beside sixteen plain console writes.
add_executable(bench_userlfo bench_userlfo.cpp benchconsole.h bundlebenchmain.h lastmessageport.h
  offscreenbenchmain.h paramwriteloop.h)
target_compile_definitions(bench_userlfo PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}")
target_link_libraries(bench_userlfo PRIVATE kt_voicelfo kt5_7_pte21_console
  kt5_7_pte21_qtsltserver benchmark::benchmark)
add_dependencies(bench_userlfo kt_installation)
