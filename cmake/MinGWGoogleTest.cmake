# GoogleTest for the Windows test programs. Debian ships it built for Linux only, so it is built
# here from Debian's sources (package googletest) with the cross compiler, as static libraries.
# Included by every folder that adds Windows tests; the first one builds it.
include_guard(GLOBAL)

set(ZORVIA_GTEST_SOURCE_DIR /usr/src/googletest CACHE PATH "GoogleTest sources (package googletest)")
set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
set(BUILD_SHARED_LIBS OFF)
add_subdirectory(${ZORVIA_GTEST_SOURCE_DIR} ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL SYSTEM)
