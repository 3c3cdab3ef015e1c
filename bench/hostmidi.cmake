# A whole bank reply of the simulated instrument through the host's event queue to an event
# filter, beside feeding the same bytes to the consumer directly.
add_executable(bench_hostmidi bench_hostmidi.cpp)
target_include_directories(bench_hostmidi PRIVATE ${CMAKE_SOURCE_DIR}/tests/host)
target_compile_definitions(bench_hostmidi PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}")
target_link_libraries(bench_hostmidi PRIVATE kt5_7_hostparts kt5_7_simulator benchmark::benchmark)
add_dependencies(bench_hostmidi kt_installation)
