# Channels, groups, audio presets, the application property kinds and the
# contact-closure property.
bx_add_test(orvanechannels_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_channel.cpp
          ${CMAKE_CURRENT_LIST_DIR}/test_group.cpp
  LIBS oxorvaneobjects bxpropertygridbaseclasses bxobject)
