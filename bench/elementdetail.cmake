# The element detail dialog: opening it (built, bound, set up with its two refreshes, painted
# once) beside an empty dialog of the same size shown and painted; one refresh after an
# edit-buffer load beside as many QWidget::update calls.
add_executable(bench_elementdetail bench_elementdetail.cpp benchconsole.h windowbench.h bundlebenchmain.h
  lastmessageport.h offscreenbenchmain.h)
target_compile_definitions(bench_elementdetail PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}")
target_link_libraries(bench_elementdetail PRIVATE kt_detail_dialogs kt5_7_pte21_console
  kt5_7_pte21_qtsltserver benchmark::benchmark)
add_dependencies(bench_elementdetail kt_installation)
