# The common LFO graph against the console.
kt_add_console_qtest(tst_commonlfo SOURCES tst_commonlfo.cpp LIBS kt_voicelfo)
target_include_directories(tst_commonlfo PRIVATE ${CMAKE_SOURCE_DIR}/tests/addons/voicedrumkey)

# The Common LFO window against the console.
kt_add_console_qtest(tst_ctrlsetcomlfo SOURCES tst_ctrlsetcomlfo.cpp comlforig.h
  LIBS kt_voicelfo)

# The window on a normal voice, and in compare mode, saved for people to look at.
kt_add_console_qtest(tst_comlfoscreenshot SOURCES tst_comlfoscreenshot.cpp comlforig.h
  LIBS kt_voicelfo)
kt_screenshot_test(tst_comlfoscreenshot)
