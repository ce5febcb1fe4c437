# A device's name edited in the grid is what the device holds.
bx_add_test(devicename_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_devicename_gui.cpp
  LIBS oxcommon)
