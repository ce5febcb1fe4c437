# The settings file, the network adapters, the configuration store and the
# main frame's schedule, without a display.
bx_add_test(settingsfile_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_settingsfile.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_platformlayer.cpp
  LIBS oxcommon)
