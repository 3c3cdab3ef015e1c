# The host's start up to a connected console (the shell loaded through the plug-in factory, the
# main component made and connected from a host thread) beside building the console model alone,
# and a project save and load of a full library through IPersistStream.
add_executable(bench_hoststart bench_hoststart.cpp)
target_compile_definitions(bench_hoststart PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}")
target_include_directories(bench_hoststart PRIVATE ${CMAKE_SOURCE_DIR}/runtime/utilities)
target_link_libraries(bench_hoststart PRIVATE kt5_7_hostparts kt5_7_pte21_console benchmark::benchmark)
add_dependencies(bench_hoststart kt5_7_pte21_genericeditor kt_installation)
