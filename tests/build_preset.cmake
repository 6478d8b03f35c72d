# SPDX-License-Identifier: Zlib
# Configures and builds one of the project's presets in a folder of the
# calling build, so that builds of other presets (the test and asan
# workflows at once) each have a copy of their own.
# SOURCE_DIR: the project; PRESET: the configure preset; BINARY_DIR: where.

execute_process(COMMAND ${CMAKE_COMMAND} --preset ${PRESET} -B ${BINARY_DIR}
                WORKING_DIRECTORY ${SOURCE_DIR} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configuring the ${PRESET} preset in ${BINARY_DIR} failed")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --parallel 6 RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the ${PRESET} build in ${BINARY_DIR} failed")
endif()
