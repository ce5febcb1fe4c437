# Datagrams sent to components that answer searches but never join: a
# manual-clock simulation run by hand (see the head of the file), not a test.
add_executable(silentcomponents_measure
  ${CMAKE_CURRENT_LIST_DIR}/measure_silentcomponents.cpp)
target_compile_options(silentcomponents_measure PRIVATE ${BX_WARNINGS})
target_link_libraries(silentcomponents_measure PRIVATE bxtest_unit_main oxcommon bxacn bxnetwork)
