# SPDX-License-Identifier: Zlib
# Builds the web preset and installs the browser tests' node packages.
# SOURCE_DIR: the project; WEB_DIR: the web build's folder; NPM: npm, or
# empty when there is none.

find_program(EMCC emcc)
if(NOT EMCC)
  message("skipped: no emscripten (emcc), so no web build to test")
  return()
endif()
if(NOT NPM)
  message("skipped: no npm to install playwright-core with")
  return()
endif()

execute_process(COMMAND ${CMAKE_COMMAND} -DSOURCE_DIR=${SOURCE_DIR} -DPRESET=web -DBINARY_DIR=${WEB_DIR}
                        -P ${SOURCE_DIR}/tests/build_preset.cmake
                RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the web build failed")
endif()

# npm ci starts from nothing each time; an install newer than the lock file
# is kept. The packages are in the source tree, which every build shares:
# one build at a time looks at them.
set(packages ${SOURCE_DIR}/tests/web)
file(LOCK ${packages}/node_modules.lock GUARD PROCESS TIMEOUT 600)
set(installed ${packages}/node_modules/.package-lock.json)
if(NOT EXISTS ${installed} OR ${packages}/package-lock.json IS_NEWER_THAN ${installed})
  execute_process(COMMAND ${NPM} ci --no-audit --no-fund WORKING_DIRECTORY ${packages}
                  RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "npm ci failed in ${packages}")
  endif()
endif()
