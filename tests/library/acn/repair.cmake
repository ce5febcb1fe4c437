# Repairs against simulated devices with seeded loss and outages, on the
# manual clock: minutes of simulated traffic, some seconds under the
# sanitizers.
bx_add_test(acn_repair_test LABEL unit TIMEOUT 600 SOURCES repair_test.cpp testdevice.cpp sdtpeer.cpp LIBS bxacn)

# Figures: time to send an image to 20 simulated devices at 0, 5 and 10 %
# loss (simulated time) and the longest call into the component. Run by
# hand, not by ctest.
find_package(Threads REQUIRED)
add_executable(acn_repair_measure repair_measure.cpp testdevice.cpp sdtpeer.cpp)
target_include_directories(acn_repair_measure PRIVATE ${PROJECT_SOURCE_DIR})
target_compile_options(acn_repair_measure PRIVATE ${BX_WARNINGS})
target_link_libraries(acn_repair_measure PRIVATE bxacn Threads::Threads)
