# A whole bank reply of the simulated instrument from the host's event queue through the shell's
# event filter and MIDI input thread into the console's bulk engine, beside the same engine fed
# directly. It makes the shell as the shell's tests do (tests/genericeditor/shellrig.h).
if(TARGET kt_test_support)
  add_executable(bench_midiinput bench_midiinput.cpp)
  target_include_directories(bench_midiinput PRIVATE ${CMAKE_SOURCE_DIR}/tests/genericeditor)
  target_link_libraries(bench_midiinput PRIVATE kt5_7_pte21_genericeditor kt_test_support
    kt5_7_hostparts kt5_7_simulator Qt6::Test benchmark::benchmark)
  add_dependencies(bench_midiinput kt_installation)
endif()
