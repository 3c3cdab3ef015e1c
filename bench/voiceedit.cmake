# The voice edit window: opening it (built, bound to a console, painted once) beside an empty
# widget of the same size shown and painted; refreshing every bound control after a bank is
# received beside one QWidget::update of as many widgets.
add_executable(bench_voiceedit bench_voiceedit.cpp benchconsole.h windowbench.h bundlebenchmain.h
  lastmessageport.h offscreenbenchmain.h)
target_compile_definitions(bench_voiceedit PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}")
target_link_libraries(bench_voiceedit PRIVATE kt_voicedit_window kt5_7_pte21_console
  kt5_7_pte21_qtsltserver benchmark::benchmark)
add_dependencies(bench_voiceedit kt_installation)
