# SPDX-License-Identifier: Apache-2.0
# Run by lumivane_ring (cmake/LumivaneTarget.cmake) at build time, as
#   cmake -DFOLDER=... -DALLOWED=a,b -DSOURCES=x.h,y.cpp -DROOT=src -DSTAMP=file -P CheckRing.cmake
# Fails, naming the file and the line, when a source includes a folder outside its rings.
cmake_policy(SET CMP0057 NEW)  # if(IN_LIST)
string(REPLACE "," ";" allowed "${ALLOWED}")
string(REPLACE "," ";" sources "${SOURCES}")
set(broken "")
foreach(source ${sources})
  file(STRINGS "${ROOT}/${source}" includes REGEX "^#include \"[a-z_]+/")
  foreach(line ${includes})
    string(REGEX REPLACE "^#include \"([a-z_]+)/.*" "\\1" included "${line}")
    if(NOT included IN_LIST allowed)
      string(APPEND broken "\n  src/${source}: ${line}")
    endif()
  endforeach()
endforeach()
if(broken)
  message(FATAL_ERROR "src/${FOLDER} may include only ${ALLOWED}:${broken}")
endif()
file(TOUCH "${STAMP}")
