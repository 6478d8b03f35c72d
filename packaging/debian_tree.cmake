# SPDX-License-Identifier: Zlib
# Run by CPack on the staged trees before they are packed, one a package
# (CPACK_TEXTFX_PACKAGES pairs each install component with its package):
# Debian's own documents in usr/share/doc/PACKAGE/, every manual page
# gzipped at the highest level with no name or time stamp inside (gzip
# -9n), and the programs and shared objects without the compilers'
# .comment notes, as Debian wants them. CPack has stripped their symbols
# already.
foreach(pair ${CPACK_TEXTFX_PACKAGES})
  string(REPLACE "=" ";" pair "${pair}")
  list(GET pair 0 component)
  list(GET pair 1 package)
  set(root "${CPACK_TEMPORARY_DIRECTORY}/${component}${CPACK_PACKAGING_INSTALL_PREFIX}")
  if(NOT IS_DIRECTORY "${root}")
    continue()
  endif()
  set(documents "${root}/share/doc/${package}")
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
  file(GLOB_RECURSE objects "${root}/lib/*.so.*")
  foreach(program ${programs} ${objects})
    if(IS_SYMLINK "${program}")
      continue()
    endif()
    execute_process(COMMAND "${CPACK_TEXTFX_STRIP}" --remove-section=.comment "${program}" RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
      message(FATAL_ERROR "strip ${program}: ${status}")
    endif()
  endforeach()
endforeach()
