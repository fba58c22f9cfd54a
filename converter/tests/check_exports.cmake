# Checks the dynamic symbols that the plug-in defines.
#   cmake -DNM=<nm> -DLIBRARY=<libvelcorine.so> -P check_exports.cmake
#
# The rule: a host may see the factory createConverter (under its plain C
# name), the whole of instrument::ByteBuffer (members, virtual table, type
# information) and the three version texts, and nothing else of the
# library's own. Symbols that the toolchain adds (the ELF start and end
# markers, sanitizer bookkeeping) are allowed; they belong to no source of
# ours. Each required symbol must be there too, so a factory that lost its C
# linkage fails as well.
cmake_minimum_required(VERSION 3.25)
if(NOT NM OR NOT LIBRARY)
    message(FATAL_ERROR "usage: cmake -DNM=<nm> -DLIBRARY=<file> -P check_exports.cmake")
endif()
execute_process(COMMAND "${NM}" -D --defined-only -C "${LIBRARY}"
    OUTPUT_VARIABLE listing ERROR_VARIABLE failure RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${NM} cannot read ${LIBRARY}: ${failure}")
endif()

set(ours
    "^createConverter$"
    "^velcorine_(version|build_date|relative_path)$"
    "^instrument::ByteBuffer::"
    "^(vtable|typeinfo|typeinfo name) for instrument::ByteBuffer$")
set(toolchain
    "^(_init|_fini|_edata|_end|__bss_start)$"
    "^_*(asan|odr_asan|lsan|ubsan|tsan|sanitizer)[._]")
set(required
    "createConverter"
    "velcorine_version"
    "velcorine_build_date"
    "velcorine_relative_path"
    "instrument::ByteBuffer::ByteBuffer(unsigned char*, unsigned long)"
    "instrument::ByteBuffer::ByteBuffer(unsigned long)"
    "instrument::ByteBuffer::ByteBuffer(instrument::ByteBuffer const&)"
    "instrument::ByteBuffer::~ByteBuffer()"
    "instrument::ByteBuffer::operator=(instrument::ByteBuffer const&)"
    "instrument::ByteBuffer::destroy()"
    "instrument::ByteBuffer::getCount() const"
    "instrument::ByteBuffer::getData()"
    "vtable for instrument::ByteBuffer"
    "typeinfo for instrument::ByteBuffer")

string(REPLACE "\n" ";" lines "${listing}")
set(names "")
set(unexpected "")
foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[0-9a-fA-F]* *[A-Za-z] (.+)$")
        continue()
    endif()
    set(name "${CMAKE_MATCH_1}")
    list(APPEND names "${name}")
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
