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

# Editor 4 opened through the shell by an LFO window's request, the add-on loaded from the bundle.
kt_add_qtest(tst_userlfoshell SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_userlfoshell.cpp
  ${CMAKE_SOURCE_DIR}/tests/genericeditor/uirig.h ${CMAKE_SOURCE_DIR}/tests/genericeditor/shellrig.h
  LIBS kt5_7_pte21_genericeditor kt_test_support kt5_7_hostparts kt_voicelfo)
target_include_directories(tst_userlfoshell PRIVATE ${CMAKE_SOURCE_DIR}/tests/genericeditor
  ${CMAKE_SOURCE_DIR}/tests/transport ${CMAKE_SOURCE_DIR}/include)
add_dependencies(tst_userlfoshell kt5_7_pte21_editor_voicelfo_addon)
target_compile_definitions(tst_userlfoshell PRIVATE
  KT_VOICELFO_ADDON_FILE="$<TARGET_FILE:kt5_7_pte21_editor_voicelfo_addon>")
