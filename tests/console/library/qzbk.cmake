# The chunked container form of the library file, over the controller fixture of the model tests.
kt_add_qtest(tst_libfileqzbk SOURCES tst_libfileqzbk.cpp ${KT_MODEL_TEST_DIR}/installedmodel.h
  LIBS kt5_7_pte21_console)
target_include_directories(tst_libfileqzbk PRIVATE ${KT_MODEL_TEST_DIR}
  ${PROJECT_SOURCE_DIR}/tests/support)
target_compile_definitions(tst_libfileqzbk PRIVATE
  KT_MODEL_FIXTURES="${KT_MODEL_TEST_DIR}/data"
  KT_QZBK_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/data/qzbk")
target_compile_definitions(tst_libfileqzbk PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}")
add_dependencies(tst_libfileqzbk kt_installation)
