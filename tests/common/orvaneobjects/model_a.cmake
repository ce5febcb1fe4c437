# Channels, groups, audio presets, the application property kinds and the
# contact-closure property.
bx_add_test(orvanechannels_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_channel.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_group.cpp
  LIBS oxorvaneobjects bxpropertygridbaseclasses bxobject)
bx_add_test(orvaneproperties_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_dbproperty.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_deviceuser.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_audiosetting.cpp
  LIBS oxorvaneobjects bxpropertygridbaseclasses bxobject wx::gui)
bx_add_test(orvanegpio_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_gpio.cpp
  LIBS oxorvaneobjects bxpropertygridbaseclasses bxobject wx::gui)
bx_add_test(orvanekinds_grid_test LABEL gui
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_kinds_grid.cpp
  LIBS oxorvaneobjects bxpropertygridbaseclasses bxobject wx::gui)
