# Measurements and documentation screenshots of the whole program against
# simulated devices. Built with the tests, not run by ctest (it takes about a
# minute and needs a display and a private network namespace); see the head
# of measure_frame.cpp for how to run it.
add_executable(frame_measure
  ${CMAKE_CURRENT_LIST_DIR}/measure_frame.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/orvaneobjects/intercomtestdevice.cpp
  ${PROJECT_SOURCE_DIR}/tests/library/acn/testdevice.cpp
  ${PROJECT_SOURCE_DIR}/tests/library/acn/sdtpeer.cpp)
target_compile_options(frame_measure PRIVATE ${BX_WARNINGS})
target_link_libraries(frame_measure PRIVATE bxtest_gui_main oxcommon bxacn bxnetwork)
bx_add_test(deviceviewcolumns_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_deviceviewcolumns_gui.cpp
  LIBS oxcommon)
