# The device object, its operations and the device link.
bx_add_test(orvanedevice_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_device.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_devicelink.cpp
  LIBS oxorvaneobjects bxacn bxpropertygridbaseclasses bxobject wx::gui)
