# DMP messages, locator discovery and the simulated device.
bx_add_test(acn_dmp_test LABEL unit SOURCES dmp_test.cpp locator_test.cpp LIBS bxacn)
bx_add_test(acn_dmp_net_test LABEL net TIMEOUT 120 SOURCES dmp_net_test.cpp testdevice.cpp sdtpeer.cpp LIBS bxacn)

# The simulated devices as a program of their own (not a test).
add_executable(bx_test_device testdevice_main.cpp testdevice.cpp sdtpeer.cpp)
target_include_directories(bx_test_device PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(bx_test_device PRIVATE ${BX_WARNINGS})
find_package(Threads REQUIRED)
target_link_libraries(bx_test_device PRIVATE Threads::Threads)
# Runs tshark on a capture file; labelled net like the session's decoder test.
bx_add_test(acn_tshark_dmp_test LABEL net SOURCES tshark_dmp_test.cpp LIBS bxacn)
# Bursts of datagrams at the component's socket.
bx_add_test(acn_receive_net_test LABEL net TIMEOUT 120 SOURCES receive_net_test.cpp LIBS bxacn)
