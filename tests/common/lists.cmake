# The group and user lists: their window-free logic, and the panes.
bx_add_test(listlogic_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_listlogic.cpp
  LIBS oxcommon)
bx_add_test(lists_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_lists.cpp
  LIBS oxcommon)
# The device view's relays, lost-device removal and sync, without windows.
bx_add_test(deviceviewlogic_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_deviceviewlogic.cpp
  LIBS oxcommon)
bx_add_test(filterdataview_pane_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_filterdataview_pane.cpp
  LIBS oxcommon)
bx_add_test(deviceview_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_deviceview.cpp
  LIBS oxcommon)
