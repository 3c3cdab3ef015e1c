# Tests of the parameter controller: the model built from a complete installation fixture.
kt_add_qtest(tst_prmctrl SOURCES tst_prmctrl.cpp deffixture.h installedmodel.h recordingport.h
  LIBS kt5_7_pte21_console)
target_compile_definitions(tst_prmctrl PRIVATE KT_MODEL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/data")
