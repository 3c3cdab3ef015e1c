# Opening one detail window with none, some or all other detail windows of the build open.
if(TARGET kt_test_support)
  add_executable(bench_detailopen bench_detailopen.cpp benchconsole.h bundlebenchmain.h
    lastmessageport.h offscreenbenchmain.h)
  target_compile_definitions(bench_detailopen PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}")
  target_link_libraries(bench_detailopen PRIVATE kt_detail_dialogs kt5_7_pte21_console
    kt5_7_pte21_qtsltserver kt_test_support benchmark::benchmark)
  add_dependencies(bench_detailopen kt_installation)
endif()
