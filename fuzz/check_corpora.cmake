# Fails when a fuzz target has no kept corpus: libFuzzer starts from the
# kept corpus alone (the targets' built-in seeds feed only the bounded
# driver), and a target that starts from nothing may never get past its
# first checks.
#   cmake -DCORPUS_DIR=... -DTARGETS="a;b" -P check_corpora.cmake
set(_missing "")
foreach(target IN LISTS TARGETS)
  file(GLOB _inputs "${CORPUS_DIR}/${target}/*")
  if(NOT _inputs)
    list(APPEND _missing ${target})
  endif()
endforeach()
if(_missing)
  message(FATAL_ERROR "Fuzz targets without a kept corpus in ${CORPUS_DIR}: ${_missing}")
endif()
