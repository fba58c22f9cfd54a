# Warnings, sanitizers and the toolchain lookups every folder relies on.

# What a library exports and imports, and the natives a Java class declares.
include(KelvaneExports)

if(WIN32 AND CMAKE_CROSSCOMPILING)
    # Before the warning flags, which are ours, not GoogleTest's.
    include(KelvaneWindows)
endif()

add_compile_options(-Wall -Wextra -Wpedantic)

set(KELVANE_SANITIZE "" CACHE STRING
    "Sanitizers to build with, e.g. address;undefined or thread (empty: none)")
if(KELVANE_SANITIZE)
    list(JOIN KELVANE_SANITIZE "," _kelvane_san)
    add_compile_options(-fsanitize=${_kelvane_san} -fno-omit-frame-pointer)
    add_link_options(-fsanitize=${_kelvane_san})
    if("undefined" IN_LIST KELVANE_SANITIZE)
        # A UBSan finding fails the test instead of scrolling past.
        add_compile_options(-fno-sanitize-recover=undefined)
    endif()
endif()

# FindJNI finds nothing here unless JAVA_HOME is set; derive it from javac.
if(NOT DEFINED ENV{JAVA_HOME} AND NOT JAVA_HOME)
    find_program(KELVANE_JAVAC javac)
    if(KELVANE_JAVAC)
        file(REAL_PATH "${KELVANE_JAVAC}" _kelvane_javac_real)
        get_filename_component(_kelvane_jdk_bin "${_kelvane_javac_real}" DIRECTORY)
        get_filename_component(_kelvane_jdk "${_kelvane_jdk_bin}" DIRECTORY)
        set(JAVA_HOME "${_kelvane_jdk}" CACHE PATH "JDK used for JNI headers, libjvm and javac")
    endif()
endif()
if(JAVA_HOME)
    set(ENV{JAVA_HOME} "${JAVA_HOME}")
endif()

# The JNI headers for the target: the JDK's jni.h with the jni_md.h of the
# target's platform. The JDK here is a Linux one, so a Windows target takes
# our own jni_md.h, and the JDK's linux/ folder stays off the path.
add_library(kelvane_jni_headers INTERFACE)
if(WIN32)
    set(_kelvane_jdk "${JAVA_HOME}")
    if(NOT _kelvane_jdk)
        set(_kelvane_jdk "$ENV{JAVA_HOME}")
    endif()
    if(NOT EXISTS "${_kelvane_jdk}/include/jni.h")
        message(FATAL_ERROR "no jni.h in ${_kelvane_jdk}/include: set JAVA_HOME to a JDK")
    endif()
    target_include_directories(kelvane_jni_headers INTERFACE
        "${PROJECT_SOURCE_DIR}/platform/java/win32" "${_kelvane_jdk}/include")
else()
    find_package(JNI REQUIRED)
    target_include_directories(kelvane_jni_headers INTERFACE ${JNI_INCLUDE_DIRS})
endif()

if(NOT TARGET GTest::gtest)
    find_package(GTest REQUIRED)
endif()
include(GoogleTest)
