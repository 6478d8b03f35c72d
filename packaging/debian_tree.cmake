# SPDX-License-Identifier: Zlib
# Run by CPack on the staged tree before it is packed: Debian's own documents
# in usr/share/doc/textfx/, every manual page gzipped at the highest level
# with no name or time stamp inside (gzip -9n), and the programs without the
# compilers' .comment notes, as Debian wants them. CPack has stripped the
# programs' symbols already.
set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(documents "${root}/share/doc/textfx")
file(MAKE_DIRECTORY "${documents}")
file(COPY "${CPACK_TEXTFX_DEBIAN_DOCUMENTS}/copyright" "${CPACK_TEXTFX_DEBIAN_DOCUMENTS}/changelog.Debian"
     DESTINATION "${documents}" FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
file(GLOB_RECURSE pages "${root}/share/man/*")
foreach(file "${documents}/changelog.Debian" ${pages})
  if(NOT file MATCHES "\\.gz$")
    execute_process(COMMAND gzip -9nf "${file}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "gzip ${file}: ${status}")
    endif()
  endif()
endforeach()
file(GLOB programs "${root}/bin/*")
foreach(program ${programs})
  execute_process(COMMAND "${CPACK_TEXTFX_STRIP}" --remove-section=.comment "${program}" RESULT_VARIABLE status)
  if(NOT status EQUAL 0)
    message(FATAL_ERROR "strip ${program}: ${status}")
  endif()
endforeach()
