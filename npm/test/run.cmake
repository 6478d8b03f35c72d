# SPDX-License-Identifier: Zlib
# The npm package's test: builds the npm preset (into NPM_DIR, a folder of
# the calling build), installs the packed tarball offline into a scratch
# project and runs test/package_test.mjs there under Node's test runner.
# SOURCE_DIR, NPM_DIR, SCRATCH, RENDER (the native textfx-render), NODE, NPM.
find_program(EMCC emcc)
if(NOT EMCC OR NOT NPM OR NOT NODE)
  message("skipped: the npm package needs emscripten (emcc), node and npm")
  return()
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DPRESET=npm -DBINARY_DIR=${NPM_DIR}
                        -P ${SOURCE_DIR}/tests/build_preset.cmake
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the npm build failed")
endif()
file(GLOB tarball ${NPM_DIR}/npm/textfx-*.tgz)
if(NOT tarball)
  message(FATAL_ERROR "npm pack made no tarball in ${NPM_DIR}/npm")
endif()

file(REMOVE_RECURSE ${SCRATCH})
file(MAKE_DIRECTORY ${SCRATCH})
file(WRITE ${SCRATCH}/package.json "{ \"name\": \"scratch\", \"private\": true, \"type\": \"module\" }\n")
execute_process(COMMAND ${NPM} install --offline --no-audit --no-fund --silent ${tarball}
                WORKING_DIRECTORY ${SCRATCH} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "npm install --offline ${tarball} failed")
endif()
file(COPY ${SOURCE_DIR}/npm/test/package_test.mjs DESTINATION ${SCRATCH})
execute_process(COMMAND ${CMAKE_COMMAND} -E env TEXTFX_RENDER=${RENDER} ${NODE} --test package_test.mjs
                WORKING_DIRECTORY ${SCRATCH} RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the npm package's tests failed")
endif()
