# The refresh at the end of an edit-buffer receive with the voice edit window and the four element
# editors open and painted, beside as many QWidget::update calls on plain widgets.
if(TARGET kt_test_support)
  add_executable(bench_windowrefresh bench_windowrefresh.cpp benchconsole.h bundlebenchmain.h
    lastmessageport.h offscreenbenchmain.h simulatedbank.h)
  target_include_directories(bench_windowrefresh PRIVATE ${CMAKE_SOURCE_DIR}/tests/console/model)
  target_compile_definitions(bench_windowrefresh PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}")
  target_link_libraries(bench_windowrefresh PRIVATE kt_voicedit_window kt_normal_element_window
    kt5_7_pte21_console kt5_7_pte21_qtsltserver kt5_7_simulator kt_test_support
    benchmark::benchmark)
  add_dependencies(bench_windowrefresh kt_installation)
endif()
