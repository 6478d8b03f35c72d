# SPDX-License-Identifier: Zlib
# Real-mode DOS programs (MZ .EXE for an 80386) from Debian's own compilers:
# clang++ writes 16-bit code (-m16: 32-bit operations with size prefixes),
# GNU ld places it with platform/dos/program.ld, which also writes the MZ
# header. There is no C or C++ library; platform/dos supplies what the
# compiler calls (memcpy and the like).
set(CMAKE_SYSTEM_NAME Generic)
set(CMAKE_SYSTEM_PROCESSOR i386)
set(TEXTFX_DOS ON)

find_program(TEXTFX_DOS_CLANGXX NAMES clang++ clang++-14 REQUIRED)
find_program(TEXTFX_DOS_CLANG NAMES clang clang-14 REQUIRED)
find_program(TEXTFX_DOS_LD NAMES ld.bfd ld REQUIRED)
set(CMAKE_CXX_COMPILER ${TEXTFX_DOS_CLANGXX})
set(CMAKE_C_COMPILER ${TEXTFX_DOS_CLANG})
set(CMAKE_ASM_COMPILER ${TEXTFX_DOS_CLANG})
set(CMAKE_CXX_COMPILER_TARGET i386-unknown-none)
set(CMAKE_C_COMPILER_TARGET i386-unknown-none)
set(CMAKE_ASM_COMPILER_TARGET i386-unknown-none)
set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)

set(textfx_dos_flags "-m16 -march=i386 -ffreestanding -fno-builtin -fno-pic -fno-stack-protector \
-fno-asynchronous-unwind-tables -fno-unwind-tables -fno-exceptions -fno-rtti -fno-threadsafe-statics \
-ffunction-sections -fdata-sections -mregparm=3")
set(CMAKE_CXX_FLAGS_INIT "${textfx_dos_flags}")
set(CMAKE_C_FLAGS_INIT "${textfx_dos_flags}")
set(CMAKE_ASM_FLAGS_INIT "-m16")
# Size before speed: three screens need little of either.
set(CMAKE_CXX_FLAGS_MINSIZEREL "-Oz -DNDEBUG" CACHE STRING "")

set(TEXTFX_DOS_LINKER_SCRIPT ${CMAKE_CURRENT_LIST_DIR}/../platform/dos/program.ld)
set(CMAKE_CXX_LINK_EXECUTABLE
    "${TEXTFX_DOS_LD} -m elf_i386 --gc-sections -T ${TEXTFX_DOS_LINKER_SCRIPT} -Map <TARGET>.map <LINK_FLAGS> <OBJECTS> -o <TARGET> <LINK_LIBRARIES>")
