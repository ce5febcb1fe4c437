# The spreadsheet export, the configuration-settings dialog and the frame's
# device handling.
bx_add_test(csvexport_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_csvexport.cpp
  LIBS oxcommon)
target_compile_definitions(csvexport_test PRIVATE OX_TEST_DATA_DIR="${CMAKE_CURRENT_LIST_DIR}/data")
bx_add_test(presetworkingcopies_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_presetworkingcopies.cpp
  LIBS oxcommon)
bx_add_test(configurationproperties_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_configurationproperties.cpp
  LIBS oxcommon)
bx_add_test(devicehandling_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_devicehandling.cpp
  LIBS oxcommon)
bx_add_test(framedevices_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_framedevices_gui.cpp
  LIBS oxcommon)
