# The User LFO window's step graph.
add_library(kt_userlfo_graph STATIC ${CMAKE_CURRENT_LIST_DIR}/userlfograph.cpp
  ${CMAKE_CURRENT_LIST_DIR}/userlfograph.h ${CMAKE_CURRENT_LIST_DIR}/userlfoaddresses.h)
set_target_properties(kt_userlfo_graph PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC ON)
target_include_directories(kt_userlfo_graph PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kt_userlfo_graph PUBLIC kt_graph_editors)

# The User LFO window's form: its rows for the form builder, the form and its behaviour.
add_library(kt_userlfo_form STATIC ${CMAKE_CURRENT_LIST_DIR}/userlfo.cpp
  ${CMAKE_CURRENT_LIST_DIR}/userlfo.h ${CMAKE_CURRENT_LIST_DIR}/userlforows.cpp
  ${CMAKE_CURRENT_LIST_DIR}/userlforows.h)
set_target_properties(kt_userlfo_form PROPERTIES POSITION_INDEPENDENT_CODE ON AUTOMOC ON)
target_include_directories(kt_userlfo_form PUBLIC ${CMAKE_CURRENT_LIST_DIR})
target_link_libraries(kt_userlfo_form PUBLIC kt_userlfo_graph kt5_7_pte21_widgets)
