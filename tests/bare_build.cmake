# SPDX-License-Identifier: Zlib
# The programs on a machine with CMake and a compiler alone: configures the
# project in BINARY_DIR with every optional library and tool hidden from
# CMake, checks that configure names each one's Debian package in a line of
# its own, builds, and runs the demo headless in assets/ and textfx-render.
# SOURCE_DIR: the project; BINARY_DIR: where.
set(hidden PNG ZLIB SDL2 Python3 Freetype Fontconfig GTest benchmark)
set(arguments -DTEXTFX_LIBDEFLATE=OFF -DTEXTFX_TESTS=OFF -DTEXTFX_BENCHMARKS=OFF)
foreach(package ${hidden})
  list(APPEND arguments -DCMAKE_DISABLE_FIND_PACKAGE_${package}=ON)
endforeach()
file(REMOVE_RECURSE ${BINARY_DIR})
execute_process(COMMAND ${CMAKE_COMMAND} -S ${SOURCE_DIR} -B ${BINARY_DIR} ${arguments}
                OUTPUT_VARIABLE said ERROR_VARIABLE complaints RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "configure failed without the optional packages:\n${said}${complaints}")
endif()
foreach(package libpng-dev zlib1g-dev libsdl2-dev python3 libfreetype-dev libfontconfig-dev)
  if(NOT said MATCHES "-- textfx: no ${package}: install it for [^\n]+\n")
    message(FATAL_ERROR "configure did not name ${package} in a line of its own:\n${said}")
  endif()
endforeach()
if(NOT said MATCHES "sudo apt-get install [^\n]*libpng-dev")
  message(FATAL_ERROR "configure gave no apt-get line for what is missing:\n${said}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} --build ${BINARY_DIR} --parallel 4
                OUTPUT_VARIABLE built ERROR_VARIABLE complaints RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the build failed without the optional packages:\n${built}${complaints}")
endif()
execute_process(COMMAND ${CMAKE_COMMAND} -E env TEXTFX_PLATFORM=headless "TEXTFX_KEYS=a b c" ${BINARY_DIR}/textfx
                WORKING_DIRECTORY ${SOURCE_DIR}/assets RESULT_VARIABLE result)
if(NOT result EQUAL 0)
  message(FATAL_ERROR "the demo ended with ${result}")
endif()
execute_process(COMMAND ${BINARY_DIR}/textfx-render -s shadowed -o ${BINARY_DIR}/hola.png Hola RESULT_VARIABLE result)
if(NOT result EQUAL 0 OR NOT EXISTS ${BINARY_DIR}/hola.png)
  message(FATAL_ERROR "textfx-render ended with ${result}")
endif()
