# The whole program against plain embedded members on a lossy network,
# connecting together: real sockets in a private network namespace.
add_executable(lossysessions_e2e_test
  ${CMAKE_CURRENT_LIST_DIR}/test_lossysessions_e2e.cpp
  ${PROJECT_SOURCE_DIR}/tests/common/orvaneobjects/intercomtestdevice.cpp
  ${PROJECT_SOURCE_DIR}/tests/library/acn/testdevice.cpp ${PROJECT_SOURCE_DIR}/tests/library/acn/sdtpeer.cpp)
target_compile_options(lossysessions_e2e_test PRIVATE ${BX_WARNINGS})
target_link_libraries(lossysessions_e2e_test PRIVATE bxtest_gui_main oxcommon bxacn bxnetwork)
add_test(NAME lossysessions_e2e_test COMMAND ${BX_NETNS_RUNNER} $<TARGET_FILE:lossysessions_e2e_test>)
set_tests_properties(lossysessions_e2e_test PROPERTIES LABELS e2e TIMEOUT 300 RUN_SERIAL TRUE)
