# SPDX-License-Identifier: Zlib
# Everything beyond CMake and a C++ compiler is optional: where a library or
# tool is missing, the part that needs it is left out or narrowed, and
# configure says so in one line naming the Debian package that brings it.
#
#   textfx_missing(<Debian package> <what it adds>)
#
# prints "textfx: no <package>: install it for <what it adds>", and the end
# of configure gathers every such package into one apt-get line.
function(textfx_missing package adds)
  message(STATUS "textfx: no ${package}: install it for ${adds}")
  set_property(GLOBAL APPEND PROPERTY TEXTFX_MISSING_PACKAGES ${package})
endfunction()

function(textfx_report_missing)
  get_property(missing GLOBAL PROPERTY TEXTFX_MISSING_PACKAGES)
  if(missing)
    list(REMOVE_DUPLICATES missing)
    list(JOIN missing " " missing)
    message(STATUS "textfx: all that is left out comes with: sudo apt-get install ${missing}")
  endif()
endfunction()
