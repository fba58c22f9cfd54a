# Checks that a shared library exports exactly the expected names: none
# missing, none besides (inline templates of the C++ library included).
#   cmake -DNM=<nm> -DLIBRARY=<file> "-DEXPECTED=<name;...>" -P check_elf_exports.cmake
cmake_minimum_required(VERSION 3.25)
include("${CMAKE_CURRENT_LIST_DIR}/KelvaneExports.cmake")
kelvane_elf_exports("${NM}" "${LIBRARY}" exported)
kelvane_expect_exactly("${LIBRARY}: exports" exported EXPECTED)
