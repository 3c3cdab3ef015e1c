# Voice memory and the preset-voice cache, on data/vcemem/, the controller fixture and the
# installation's definition set.
kt_add_qtest(tst_vcemem SOURCES tst_vcemem.cpp deffixture.h blockmodel.h installedmodel.h
  recordingport.h LIBS kt5_7_pte21_console)
target_compile_definitions(tst_vcemem PRIVATE
  KT_MODEL_FIXTURES="${CMAKE_CURRENT_SOURCE_DIR}/data"
  KT_DEFINITION_DIR="${PROJECT_SOURCE_DIR}/installation/KPEDITOR/KT5_7/")
