# The settings file, the network adapters, the configuration store and the
# main frame's schedule, without a display.
bx_add_test(settingsfile_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_settingsfile.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_platformlayer.cpp
  LIBS oxcommon)
# The main frame with its settings-file commands and the network dialog.
bx_add_test(mainframe_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_mainframe_gui.cpp
  LIBS oxcommon)
bx_add_test(mainframe_keys_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_mainframe_keys.cpp
  LIBS oxcommon)
set_tests_properties(mainframe_keys_test PROPERTIES RUN_SERIAL TRUE)  # real key presses
# A start with a configuration, the panes' first layout and the print
# preview leave standard error empty.
bx_add_test(cleanstart_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_cleanstart_gui.cpp
  LIBS oxcommon)
set_tests_properties(cleanstart_test PROPERTIES RUN_SERIAL TRUE)  # real clicks and key presses
# Light text on the dark panes, whole labels and columns at the default size.
bx_add_test(readable_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_readable_gui.cpp
  LIBS oxcommon)
set_tests_properties(readable_test PROPERTIES RUN_SERIAL TRUE)  # real key presses
# Both again at a larger font, as many desktops set.
bx_add_font_scale_run(cleanstart_test 1.35)
bx_add_font_scale_run(readable_test 1.35)
# The main window under a window manager: the test starts openbox on the
# display, so nothing else may run on it meanwhile.
bx_add_test(windowmanager_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_windowmanager_gui.cpp
  LIBS oxcommon X11)
set_tests_properties(windowmanager_test PROPERTIES RUN_SERIAL TRUE)
bx_add_font_scale_run(windowmanager_test 1.35)
# Memory that runs out at a chosen allocation while a settings file is taken;
# a program of its own, as it replaces the global operator new.
bx_add_test(settingsfile_nomemory_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_settingsfile_nomemory.cpp
  LIBS oxcommon)
# The cursor the display shows while a file is read or exported; the
# pointer is moved over the window, so nothing else may run on the display.
bx_add_test(busycursor_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_busycursor_gui.cpp
  LIBS oxcommon X11 Xfixes)
set_tests_properties(busycursor_test PROPERTIES RUN_SERIAL TRUE)
