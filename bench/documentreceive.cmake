# Receiving a whole normal user bank through the console's document object beside the bulk
# engine alone, the replies made beforehand by the simulated instrument.
add_executable(bench_documentreceive bench_documentreceive.cpp bundlebenchmain.h lastmessageport.h
  simulatedbank.h)
target_include_directories(bench_documentreceive PRIVATE ${CMAKE_SOURCE_DIR}/tests/console/model)
target_compile_definitions(bench_documentreceive PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}")
target_link_libraries(bench_documentreceive PRIVATE kt5_7_pte21_console kt5_7_simulator
  benchmark::benchmark)
add_dependencies(bench_documentreceive kt_installation)
