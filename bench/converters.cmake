# One conversion of each imported format into this editor's image, through the registry.
add_executable(bench_converters bench_converters.cpp)
target_link_libraries(bench_converters PRIVATE kt5_7_pte21_console benchmark::benchmark)
