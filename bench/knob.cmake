# The rotary knob: one step from the key or mouse event to the message bytes at the port, beside
# the console write alone; and the refresh of 150 bound knobs beside 150 QWidget::update calls.
add_executable(bench_knob bench_knob.cpp benchconsole.h bundlebenchmain.h lastmessageport.h
  paramwriteloop.h windowbench.h)
target_compile_definitions(bench_knob PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}")
target_link_libraries(bench_knob PRIVATE kt5_7_pte21_widgets kt5_7_pte21_console
  kt5_7_pte21_qtsltserver benchmark::benchmark)
add_dependencies(bench_knob kt_installation)
