# The Common LFO window (editor 1): its form as rows, the element switch matrices, the common LFO
# graph and the window itself.
add_library(kt_commonlfo_form STATIC ctrlset_comlforows.cpp ctrlset_comlforows.h)
set_target_properties(kt_commonlfo_form PROPERTIES POSITION_INDEPENDENT_CODE ON)
target_include_directories(kt_commonlfo_form PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kt_commonlfo_form PUBLIC kt5_7_pte21_widgets)

add_library(kt_commonlfo_window STATIC ctrlset_comlfo.cpp ctrlset_comlfo.h commonlfo.cpp
  commonlfo.h switchmatrix.cpp switchmatrix.h)
set_target_properties(kt_commonlfo_window PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC ON)
target_include_directories(kt_commonlfo_window PUBLIC ${CMAKE_CURRENT_SOURCE_DIR})
target_link_libraries(kt_commonlfo_window PUBLIC kt_commonlfo_form kt_graph_editors
  kt5_7_pte21_widgets)
