# Runs the asset tools into a scratch folder and compares what they write
# with the committed files, byte for byte.
#   cmake -DPYTHON=... -DSOURCE_DIR=... -DOUTPUT_DIR=... -P regenerate_assets.cmake
file(REMOVE_RECURSE "${OUTPUT_DIR}")
execute_process(
  COMMAND "${PYTHON}" "${SOURCE_DIR}/tools/make_assets.py" "${OUTPUT_DIR}"
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "tools/make_assets.py failed: ${status}")
endif()
set(differing "")
foreach(name tex.scr tex.pal font.vga broadway.fnt)
  execute_process(
    COMMAND "${CMAKE_COMMAND}" -E compare_files "${SOURCE_DIR}/assets/${name}" "${OUTPUT_DIR}/${name}"
    RESULT_VARIABLE different)
  if(different)
    list(APPEND differing "${name}")
  endif()
endforeach()
if(differing)
  message(FATAL_ERROR "the tools no longer make the committed ${differing}; "
                      "run python3 tools/make_assets.py and commit assets/")
endif()
