# Display styles and assign styles.
foreach(_t dispstyle asgnstyle)
  kt_add_qtest(tst_${_t} SOURCES tst_${_t}.cpp deffixture.h styleboards.h LIBS kt5_7_pte21_console)
  target_compile_definitions(tst_${_t} PRIVATE KT_MODEL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/data")
endforeach()
