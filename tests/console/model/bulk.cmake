# Bulk engine against the simulated instrument on the installation's definition set.
kt_add_qtest(tst_bulk SOURCES tst_bulk.cpp recordingport.h simport.h installedmodel.h deffixture.h
  LIBS kt5_7_pte21_console kt5_7_simulator kt_test_support)
target_compile_definitions(tst_bulk PRIVATE KT_MODEL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/data")
