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
set_tests_properties(configurationproperties_test PROPERTIES RUN_SERIAL TRUE)  # a real key press
bx_add_test(devicehandling_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_devicehandling.cpp
  LIBS oxcommon)
bx_add_test(framedevices_test LABEL gui TIMEOUT 600  # thousands of users and devices, slow on a busy machine
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_framedevices_gui.cpp
          ${PROJECT_SOURCE_DIR}/tests/common/orvaneobjects/intercomtestdevice.cpp
          ${PROJECT_SOURCE_DIR}/tests/library/acn/testdevice.cpp ${PROJECT_SOURCE_DIR}/tests/library/acn/sdtpeer.cpp
  LIBS oxcommon)
# The whole program against two simulated devices: a display (Xvfb) and
# loopback only, in a private network namespace.
set(_ox_acn_tests ${PROJECT_SOURCE_DIR}/tests/library/acn)
add_executable(frame_e2e_test
  ${CMAKE_CURRENT_LIST_DIR}/test_frame_e2e.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/orvaneobjects/intercomtestdevice.cpp
  ${_ox_acn_tests}/testdevice.cpp ${_ox_acn_tests}/sdtpeer.cpp)
target_compile_options(frame_e2e_test PRIVATE ${BX_WARNINGS})
target_link_libraries(frame_e2e_test PRIVATE bxtest_gui_main oxcommon bxacn bxnetwork)
add_test(NAME frame_e2e_test COMMAND ${BX_NETNS_RUNNER} $<TARGET_FILE:frame_e2e_test>)
set_tests_properties(frame_e2e_test PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL TRUE)
