# Library header items of stored voices, over the controller fixture.
kt_add_qtest(tst_prmctrllibitems SOURCES tst_prmctrllibitems.cpp deffixture.h installedmodel.h
  LIBS kt5_7_pte21_console)
target_compile_definitions(tst_prmctrllibitems PRIVATE
  KT_MODEL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/data")
