# The lists and the device view linked to real devices and channel tables.
bx_add_test(devicelinks_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_devicelinks.cpp
  LIBS oxcommon oxsettingspanel)
