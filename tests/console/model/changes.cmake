# Changed addresses and part status, copy rules and special parameter functions.
kt_add_qtest(tst_prmctrlchanges SOURCES tst_prmctrlchanges.cpp changesmodel.h installedmodel.h
  recordingport.h LIBS kt5_7_pte21_console kt_test_support)
target_compile_definitions(tst_prmctrlchanges PRIVATE
  KT_MODEL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/data")
foreach(_t copyprminfo prmfuncinfo copyblkinfo)
  kt_add_qtest(tst_${_t} SOURCES tst_${_t}.cpp deffixture.h listfixture.h changesmodel.h
    installedmodel.h recordingport.h LIBS kt5_7_pte21_console)
  target_compile_definitions(tst_${_t} PRIVATE KT_MODEL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/data")
endforeach()
