# The device object, its operations and the device link.
# The link in a session drives a simulated device in the same thread.
set(_acn_tests ${PROJECT_SOURCE_DIR}/tests/library/acn)
bx_add_test(orvanedevice_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_device.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_devicelink.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_devicelink_session.cpp
          ${CMAKE_CURRENT_LIST_DIR}/intercomtestdevice.cpp
          ${_acn_tests}/testdevice.cpp ${_acn_tests}/sdtpeer.cpp
  LIBS oxorvaneobjects bxacn bxpropertygridbaseclasses bxobject wx::gui)
# Two simulated devices on loopback, in a private network namespace.
bx_add_test(orvanedevices_e2e_test LABEL e2e TIMEOUT 300
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_devices_e2e.cpp
          ${CMAKE_CURRENT_LIST_DIR}/intercomtestdevice.cpp
          ${_acn_tests}/testdevice.cpp ${_acn_tests}/sdtpeer.cpp
  LIBS oxorvaneobjects bxacn bxnetwork bxpropertygridbaseclasses bxobject wx::gui)
# It measures the upload time against the timer: nothing else runs beside it.
set_tests_properties(orvanedevices_e2e_test PROPERTIES RUN_SERIAL TRUE)
