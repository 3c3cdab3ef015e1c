# Expansion boards: board folder fixtures under data/boards/.
kt_add_qtest(tst_pluginboardblk SOURCES tst_pluginboardblk.cpp deffixture.h LIBS kt5_7_pte21_console)
target_compile_definitions(tst_pluginboardblk PRIVATE KT_MODEL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/data")
