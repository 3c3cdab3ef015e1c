# Conversion of a first editor's file (VXD): into the VXA image, and through the registry into
# this editor's image.
add_executable(bench_vxdconversion bench_vxdconversion.cpp)
target_link_libraries(bench_vxdconversion PRIVATE kt5_7_pte21_console benchmark::benchmark)
