# Repairs against simulated devices with seeded loss and outages, on the
# manual clock: minutes of simulated traffic, some seconds under the
# sanitizers.
bx_add_test(acn_repair_test LABEL unit TIMEOUT 600 SOURCES repair_test.cpp testdevice.cpp sdtpeer.cpp LIBS bxacn)
