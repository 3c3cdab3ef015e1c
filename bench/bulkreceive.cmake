# Receiving a whole normal user bank through the bulk engine, the replies made beforehand by the
# simulated instrument; the processing time as a share of the bank's time on a MIDI cable.
add_executable(bench_bulkreceive bench_bulkreceive.cpp bundlebenchmain.h)
target_include_directories(bench_bulkreceive PRIVATE ${CMAKE_SOURCE_DIR}/tests/console/model)
target_compile_definitions(bench_bulkreceive PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}")
target_link_libraries(bench_bulkreceive PRIVATE kt5_7_pte21_console kt5_7_simulator benchmark::benchmark)
add_dependencies(bench_bulkreceive kt_installation)
