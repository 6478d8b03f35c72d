# SPDX-License-Identifier: Zlib
# Runs one of the asset tools into a scratch folder and compares what it
# writes with the committed files, byte for byte.
#   cmake -DPYTHON=... -DSOURCE_DIR=... -DOUTPUT_DIR=... -P regenerate_assets.cmake
# makes the four data files with tools/make_assets.py; with
#   -DTOOL=tools/icon.py -DCOMMITTED=packaging/icons -DNAMES=a,b
# another tool, which takes the data files' folder first.
if(NOT TOOL)
  set(TOOL tools/make_assets.py)
  set(COMMITTED assets)
  set(NAMES tex.scr tex.pal font.vga broadway.fnt)
  set(arguments "${OUTPUT_DIR}")
else()
  string(REPLACE "," ";" NAMES "${NAMES}")
  set(arguments "${SOURCE_DIR}/assets" "${OUTPUT_DIR}")
endif()
file(REMOVE_RECURSE "${OUTPUT_DIR}")
execute_process(
  COMMAND "${PYTHON}" "${SOURCE_DIR}/${TOOL}" ${arguments}
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "${TOOL} failed: ${status}")
endif()
set(differing "")
foreach(name ${NAMES})
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE_DIR}/${COMMITTED}/${name}" "${OUTPUT_DIR}/${name}"
    RESULT_VARIABLE different)
  if(different)
    list(APPEND differing "${name}")
  endif()
endforeach()
if(differing)
  message(FATAL_ERROR "the tools no longer make the committed ${differing}; "
                      "run python3 ${TOOL} and commit ${COMMITTED}/")
endif()
