# One fader message of the control surface through the manager on the input thread's lock (and
# through the console's remote path), beside the controller's write of the same parameter alone.
add_executable(bench_remoteinput bench_remoteinput.cpp remotesurface.h benchconsole.h paramwriteloop.h
  bundlebenchmain.h lastmessageport.h ${CMAKE_SOURCE_DIR}/tests/console/remote/remoterig.h)
target_include_directories(bench_remoteinput PRIVATE ${CMAKE_SOURCE_DIR}/tests/console/remote
  ${CMAKE_SOURCE_DIR}/tests/console/model ${CMAKE_SOURCE_DIR}/tests/runtime/utilities
  ${CMAKE_SOURCE_DIR}/tests/support)
target_compile_definitions(bench_remoteinput PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}"
  KT_REMOTE_FIXTURES="${CMAKE_SOURCE_DIR}/tests/console/remote/data"
  KT_INSTALLATION_ROOT="${CMAKE_SOURCE_DIR}/installation")
target_link_libraries(bench_remoteinput PRIVATE kt5_7_pte21_console benchmark::benchmark)
add_dependencies(bench_remoteinput kt_installation)
