# Store while comparing over every way to the store dialog: the dialogs, voice library and voice
# edit add-ons loaded from the bundle into the shell, and the host's script agent clicking.
kt_add_qtest(tst_storewhilecomparing SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_storewhilecomparing.cpp
  ${CMAKE_SOURCE_DIR}/tests/genericeditor/uirig.h ${CMAKE_SOURCE_DIR}/tests/genericeditor/shellrig.h
  LIBS kt5_7_pte21_genericeditor kt_test_support kt5_7_hostparts)
target_include_directories(tst_storewhilecomparing PRIVATE ${CMAKE_SOURCE_DIR}/tests/genericeditor
  ${CMAKE_SOURCE_DIR}/tests/transport ${CMAKE_SOURCE_DIR}/tests/runtime/utilities
  ${CMAKE_SOURCE_DIR}/host)
add_dependencies(tst_storewhilecomparing kt5_7_pte21_editor_dialogs_addon
  kt5_7_pte21_editor_VoiceLibrary_addon kt5_7_pte21_editor_voicedit_addon kt5_7_host_scriptagent)
target_compile_definitions(tst_storewhilecomparing PRIVATE
  KT_DIALOGS_ADDON_FILE="$<TARGET_FILE:kt5_7_pte21_editor_dialogs_addon>"
  KT_VOICELIBRARY_ADDON_FILE="$<TARGET_FILE:kt5_7_pte21_editor_VoiceLibrary_addon>"
  KT_VOICEEDIT_ADDON_FILE="$<TARGET_FILE:kt5_7_pte21_editor_voicedit_addon>"
  KT_SCRIPT_AGENT_FILE="$<TARGET_FILE:kt5_7_host_scriptagent>")
kt_screenshot_test(tst_storewhilecomparing)

# What the editor promises about the voice being edited, over every path that touches it: the
# three add-ons from the bundle in the shell, connected through the host's MIDI side to the
# simulated instrument.
kt_add_qtest(tst_keepingtheedit SOURCES ${CMAKE_CURRENT_LIST_DIR}/tst_keepingtheedit.cpp
  ${CMAKE_SOURCE_DIR}/tests/genericeditor/uirig.h ${CMAKE_SOURCE_DIR}/tests/genericeditor/shellrig.h
  ${CMAKE_SOURCE_DIR}/tests/runtime/utilities/fakedialogs.h
  LIBS kt5_7_pte21_genericeditor kt_test_support kt5_7_hostsim)
target_include_directories(tst_keepingtheedit PRIVATE ${CMAKE_SOURCE_DIR}/tests/genericeditor
  ${CMAKE_SOURCE_DIR}/tests/runtime/utilities ${CMAKE_SOURCE_DIR}/tests/transport ${CMAKE_SOURCE_DIR}/host)
add_dependencies(tst_keepingtheedit kt5_7_pte21_editor_dialogs_addon
  kt5_7_pte21_editor_VoiceLibrary_addon kt5_7_pte21_editor_voicedit_addon)
target_compile_definitions(tst_keepingtheedit PRIVATE
  KT_DIALOGS_ADDON_FILE="$<TARGET_FILE:kt5_7_pte21_editor_dialogs_addon>"
  KT_VOICELIBRARY_ADDON_FILE="$<TARGET_FILE:kt5_7_pte21_editor_VoiceLibrary_addon>"
  KT_VOICEEDIT_ADDON_FILE="$<TARGET_FILE:kt5_7_pte21_editor_voicedit_addon>")
# Over a hundred rows, each a whole editor session against the simulated instrument: the limit is
# a safety net sized for a busy machine.
kt_test_time_limit(tst_keepingtheedit 600)
