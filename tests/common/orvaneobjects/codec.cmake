# The configuration image encoder and decoder.
bx_add_test(image_test LABEL unit
  SOURCES ${CMAKE_CURRENT_LIST_DIR}/test_image.cpp
  LIBS oxorvaneobjects bxpropertygridbaseclasses bxobject bxnetwork)
target_include_directories(image_test PRIVATE ${PROJECT_SOURCE_DIR})
