# Block store, initialisation links and the message builder, on the fixtures of data/blocks/.
foreach(_t editorblk midictrl)
  kt_add_qtest(tst_${_t} SOURCES tst_${_t}.cpp deffixture.h blockmodel.h recordingport.h
    LIBS kt5_7_pte21_console)
  target_compile_definitions(tst_${_t} PRIVATE KT_MODEL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/data")
endforeach()
