# Checks the symbols that the plug-in exports.
#   ELF: cmake -DNM=<nm> -DLIBRARY=<libvelcorine.so> -DSIZE_TYPE=<size_t> -P check_exports.cmake
#   PE:  cmake -DOBJDUMP=<objdump> -DCXXFILT=<c++filt> -DLIBRARY=<velcorine.dll> -DSIZE_TYPE=<size_t>
#              -P check_exports.cmake
#
# The rule: a host may see the factory createConverter (under its plain C
# name), the whole of instrument::ByteBuffer (members, virtual table, type
# information) and the three version texts, and nothing else of the
# library's own. On ELF, symbols that the toolchain adds (the start and end
# markers, sanitizer bookkeeping) are allowed; they belong to no source of
# ours. A DLL's export table allows nothing beyond ours: the statically
# linked runtime must not show. Each required symbol must be there too, so a
# factory that lost its C linkage fails as well.
cmake_minimum_required(VERSION 3.25)
if(NOT LIBRARY OR NOT SIZE_TYPE OR NOT (NM OR (OBJDUMP AND CXXFILT)))
    message(FATAL_ERROR "usage: see the head of check_exports.cmake")
endif()

set(names "")
if(NM)
    execute_process(COMMAND "${NM}" -D --defined-only -C "${LIBRARY}"
        OUTPUT_VARIABLE listing ERROR_VARIABLE failure RESULT_VARIABLE status)
    if(NOT status EQUAL 0)
        message(FATAL_ERROR "${NM} cannot read ${LIBRARY}: ${failure}")
    endif()
    string(REPLACE "\n" ";" lines "${listing}")
    foreach(line IN LISTS lines)
        if(line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
            list(APPEND names "${CMAKE_MATCH_1}")
        endif()
    endforeach()
    set(toolchain
        "^(_init|_fini|_edata|_end|__bss_start)$"
        "^_*(asan|odr_asan|lsan|ubsan|tsan|sanitizer)[._]")
else()
    include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/KelvaneExports.cmake")
    kelvane_dll_exports("${OBJDUMP}" "${LIBRARY}" mangled)
    if(mangled)
        execute_process(COMMAND "${CXXFILT}" ${mangled} OUTPUT_VARIABLE demangled RESULT_VARIABLE status)
        if(NOT status EQUAL 0)
            message(FATAL_ERROR "${CXXFILT} failed")
        endif()
        string(STRIP "${demangled}" demangled)
        string(REPLACE "\n" ";" names "${demangled}")
    endif()
    set(toolchain "")
endif()

set(ours
    "^createConverter$"
    "^velcorine_(version|build_date|relative_path)$"
    "^instrument::ByteBuffer::"
    "^(vtable|typeinfo|typeinfo name) for instrument::ByteBuffer$")
set(required
    "createConverter"
    "velcorine_version"
    "velcorine_build_date"
    "velcorine_relative_path"
    "instrument::ByteBuffer::ByteBuffer(unsigned char*, ${SIZE_TYPE})"
    "instrument::ByteBuffer::ByteBuffer(${SIZE_TYPE})"
    "instrument::ByteBuffer::ByteBuffer(instrument::ByteBuffer const&)"
    "instrument::ByteBuffer::~ByteBuffer()"
    "instrument::ByteBuffer::operator=(instrument::ByteBuffer const&)"
    "instrument::ByteBuffer::destroy()"
    "instrument::ByteBuffer::getCount() const"
    "instrument::ByteBuffer::getData()"
    "vtable for instrument::ByteBuffer"
    "typeinfo for instrument::ByteBuffer")

set(unexpected "")
foreach(name IN LISTS names)
    set(allowed FALSE)
    foreach(pattern IN LISTS ours toolchain)
        if(name MATCHES "${pattern}")
            set(allowed TRUE)
        endif()
    endforeach()
    if(NOT allowed)
        list(APPEND unexpected "${name}")
    endif()
endforeach()

set(missing "")
foreach(name IN LISTS required)
    if(NOT name IN_LIST names)
        list(APPEND missing "${name}")
    endif()
endforeach()

if(unexpected OR missing)
    list(JOIN unexpected "\n  " unexpected_text)
    list(JOIN missing "\n  " missing_text)
    message(FATAL_ERROR "${LIBRARY}:\nexported but not part of the interface:\n  ${unexpected_text}\n"
                        "missing from the interface:\n  ${missing_text}")
endif()
list(LENGTH names count)
message(STATUS "${count} exported symbols, all of the plug-in's interface")
