# Unity builds of the libraries, add-ons and programs: their sources compiled in batches, one
# translation unit per batch. Nearly all of a unit's compile time here goes into parsing Qt's
# and the standard library's headers, the same ones for every file of a library; a batch parses
# them once. Test executables (one source each) are left as they are.
#
# kt_unity_build_libraries(), called once all targets exist, turns it on for every target with
# more than one C++ source outside tests/, fuzz/ and bench/. Files that cannot share a unit
# (names that clash in their anonymous namespaces) carry SKIP_UNITY_BUILD_INCLUSION.
# -DKT_UNITY=OFF builds every file on its own, as an editing developer may prefer.

# Sources that define file-local names another source of their target defines as well.
set(_kt_unity_alone
  platform/coremidi.cpp
  console/library/libfileqzbk.cpp
  console/library/vxctovxaconverter.cpp
  console/model/bulk.cpp
  console/model/copyprminfo.cpp
  console/model/initlink.cpp
  console/remote/remoteoutput.cpp
  console/remote/remotepages.cpp
  console/remote/remotetemplate.cpp
  genericeditor/tinputoutput.cpp
  host/sequencerevents.cpp
  host/hostmidi.cpp
  host/hostprogress.cpp
  host/hoststream.cpp
  host/projectfile.cpp
  simulator/simvoiceset.cpp
  addons/detail_dialogs/arpeggio.cpp
  addons/detail_dialogs/boardform.cpp
  addons/detail_dialogs/effectform.cpp
  addons/detail_dialogs/eldetail.cpp
  addons/detail_dialogs/pluginelementdetail.cpp
  addons/detail_dialogs/drumkeydetail.cpp
  addons/dialogs/receivedialog.cpp
  addons/VoiceLibrary/ImportDialog.cpp
  addons/voicedrumkey/eqedit.cpp
  addons/voicelfo/pluginctrlset.cpp
  addons/voicelfo/ctrlset_comlfo.cpp
  addons/voicelfo/userlfo.cpp
  addons/voicelfo/pluginctrlsetrows.cpp
  addons/voicelfo/ctrlset_comlforows.cpp
  addons/voicelfo/userlforows.cpp)

option(KT_UNITY "Compile the libraries' sources in batches (unity build)" ON)
set(KT_UNITY_BATCH_SIZE 16 CACHE STRING "Sources per unity batch")

function(kt_unity_build_libraries)
  if(NOT KT_UNITY)
    return()
  endif()
  kt_collect_targets("${CMAKE_SOURCE_DIR}" targets)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    if(NOT type MATCHES "^(EXECUTABLE|SHARED_LIBRARY|MODULE_LIBRARY|STATIC_LIBRARY|OBJECT_LIBRARY)$")
      continue()
    endif()
    get_target_property(dir ${target} SOURCE_DIR)
    cmake_path(RELATIVE_PATH dir BASE_DIRECTORY "${CMAKE_SOURCE_DIR}" OUTPUT_VARIABLE reldir)
    if(reldir MATCHES "^(tests|fuzz|bench)(/|$)")
      continue()
    endif()
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.(cpp|cc|cxx)$")
    list(LENGTH sources count)
    if(count GREATER 1)
      set_target_properties(${target} PROPERTIES UNITY_BUILD ON
        UNITY_BUILD_BATCH_SIZE ${KT_UNITY_BATCH_SIZE})
      foreach(source IN LISTS sources)
        cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${dir}" NORMALIZE)
        cmake_path(RELATIVE_PATH source BASE_DIRECTORY "${CMAKE_SOURCE_DIR}")
        if(source IN_LIST _kt_unity_alone)
          set_source_files_properties("${CMAKE_SOURCE_DIR}/${source}" TARGET_DIRECTORY ${target}
            PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
        endif()
      endforeach()
    endif()
  endforeach()
endfunction()
