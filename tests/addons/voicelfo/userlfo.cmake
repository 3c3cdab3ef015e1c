# The User LFO window's step graph against the console: positions, templates, lines, the
# silent rewrite of the levels.
kt_add_console_qtest(tst_userlfograph SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_userlfograph.cpp
  ${CMAKE_CURRENT_LIST_DIR}/userwave.h LIBS kt_voicelfo)
target_include_directories(tst_userlfograph PRIVATE ${CMAKE_SOURCE_DIR}/tests/addons/voicedrumkey)

# The User LFO window against the console: rows, show states, compare mode, templates, Reset.
kt_add_console_qtest(tst_userlfowindow SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_userlfowindow.cpp
  ${CMAKE_CURRENT_LIST_DIR}/userlforig.h ${CMAKE_CURRENT_LIST_DIR}/userwave.h LIBS kt_voicelfo)

# The window with sixteen steps of Saw Up, four of Even Step, and in compare mode, saved for
# people to look at.
kt_add_console_qtest(tst_userlfoscreenshot SOURCES
  ${CMAKE_CURRENT_LIST_DIR}/tst_userlfoscreenshot.cpp ${CMAKE_CURRENT_LIST_DIR}/userlforig.h
  ${CMAKE_CURRENT_LIST_DIR}/userwave.h LIBS kt_voicelfo)
kt_screenshot_test(tst_userlfoscreenshot)
