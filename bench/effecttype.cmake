# An effect type change through insertion effect A's type selector with the four effect windows
# of a voice open, beside one plain parameter write through the console.
if(TARGET kt_test_support)
  add_executable(bench_effecttype bench_effecttype.cpp benchconsole.h bundlebenchmain.h
    lastmessageport.h offscreenbenchmain.h paramwriteloop.h)
  target_compile_definitions(bench_effecttype PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}")
  target_link_libraries(bench_effecttype PRIVATE kt_detail_dialogs kt5_7_pte21_console
    kt5_7_pte21_qtsltserver kt_test_support benchmark::benchmark)
  add_dependencies(bench_effecttype kt_installation)
endif()
