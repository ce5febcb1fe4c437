# A locator flood beside two simulated devices, on loopback in a private
# network namespace. It times how soon the devices connect: nothing else
# runs beside it.
set(_flood_acn_tests ${PROJECT_SOURCE_DIR}/tests/library/acn)
bx_add_test(locatorflood_e2e_test LABEL e2e TIMEOUT 180
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_locatorflood_e2e.cpp
          ${_flood_acn_tests}/testdevice.cpp ${_flood_acn_tests}/sdtpeer.cpp
  LIBS oxcommon bxacn bxnetwork)
set_tests_properties(locatorflood_e2e_test PROPERTIES RUN_SERIAL TRUE)
# Datagrams dropped and sessions lost with 100 or 300 simulated devices: a
# measurement run by hand (see the head of the file), not a test.
add_executable(locatorflood_measure
  ${CMAKE_CURRENT_LIST_DIR}/measure_locatorflood.cpp
  ${_flood_acn_tests}/testdevice.cpp ${_flood_acn_tests}/sdtpeer.cpp)
target_compile_options(locatorflood_measure PRIVATE ${BX_WARNINGS})
target_link_libraries(locatorflood_measure PRIVATE bxtest_unit_main oxcommon bxacn bxnetwork)
