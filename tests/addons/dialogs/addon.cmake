# The dialogs add-on object: its editor table, the editors it creates, its UI events, the dial
# mode and port refresh of its initialisation, its pictures, and its library found by the
# shell's loader through the factory symbol.
kt_add_qtest(tst_dialogsaddon SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogsaddon.cpp
  LIBS kt_dialogs kt_test_support kt5_7_pte21_genericeditor)
target_include_directories(tst_dialogsaddon PRIVATE ${CMAKE_SOURCE_DIR}/tests/transport)
add_dependencies(tst_dialogsaddon kt5_7_pte21_editor_dialogs_addon)
target_compile_definitions(tst_dialogsaddon PRIVATE
  KT_DIALOGS_ADDON_FILE="$<TARGET_FILE:kt5_7_pte21_editor_dialogs_addon>")

# The dialog wrappers over small forms, and the monitor actions of compare mode against the
# console with its recording port.
kt_add_console_qtest(tst_dialogswrappers SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_dialogswrappers.cpp
  LIBS kt_dialogs)
target_include_directories(tst_dialogswrappers PRIVATE ${CMAKE_SOURCE_DIR}/tests/transport)

# The about box opened through the shell as the Help menu opens it, and its screenshot.
kt_add_qtest(tst_aboutbox SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_aboutbox.cpp
  ${CMAKE_SOURCE_DIR}/tests/genericeditor/uirig.h ${CMAKE_SOURCE_DIR}/tests/genericeditor/shellrig.h
  LIBS kt_dialogs kt5_7_pte21_genericeditor kt_test_support kt5_7_hostparts)
target_include_directories(tst_aboutbox PRIVATE ${CMAKE_SOURCE_DIR}/tests/genericeditor
  ${CMAKE_SOURCE_DIR}/tests/transport)
kt_screenshot_test(tst_aboutbox)

# The selector dialogs' list: Return and Enter reach the dialog's default button.
kt_add_qtest(tst_zlistbox SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_zlistbox.cpp LIBS kt_dialogs)

# Help > Manual... (F1) through the shell: the built bundle's manual, a PDF of several pages,
# opened through the desktop's help system.
kt_add_qtest(tst_manual SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_manual.cpp
  ${CMAKE_SOURCE_DIR}/tests/genericeditor/uirig.h ${CMAKE_SOURCE_DIR}/tests/genericeditor/shellrig.h
  LIBS kt_dialogs kt5_7_pte21_genericeditor kt_test_support kt5_7_hostparts)
target_include_directories(tst_manual PRIVATE ${CMAKE_SOURCE_DIR}/tests/genericeditor
  ${CMAKE_SOURCE_DIR}/tests/transport)
target_compile_definitions(tst_manual PRIVATE KT_BUNDLE_DIR="${KT_BUNDLE_DIR}")
add_dependencies(tst_manual kt_manual_pdf)
