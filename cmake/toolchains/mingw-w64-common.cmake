# What both mingw-w64 toolchains share; the per-architecture files set
# KELVANE_MINGW_TRIPLE and include this one.
#
# The posix thread model: with the win32 one, <thread> and <mutex> declare
# nothing. The GCC runtime, the C++ library and winpthread are linked
# statically, so a program or DLL needs nothing beside it but Windows' own
# DLLs (KERNEL32, msvcrt).
set(CMAKE_SYSTEM_NAME Windows)

set(CMAKE_C_COMPILER "${KELVANE_MINGW_TRIPLE}-gcc-posix")
set(CMAKE_CXX_COMPILER "${KELVANE_MINGW_TRIPLE}-g++-posix")
set(CMAKE_RC_COMPILER "${KELVANE_MINGW_TRIPLE}-windres")

set(CMAKE_FIND_ROOT_PATH "/usr/${KELVANE_MINGW_TRIPLE}")
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

foreach(kind EXE SHARED MODULE)
    set(CMAKE_${kind}_LINKER_FLAGS_INIT "-static")
endforeach()
