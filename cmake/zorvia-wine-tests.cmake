# Tests of the Windows build, run under Wine: GoogleTest built for MinGW from Debian's sources
# (/usr/src/googletest), and scripts/wine-run.sh as the emulator of every test program. A CTest
# fixture starts one virtual display and the Wine prefix for the run and stops them again; both
# stay inside the build folder.
set(CMAKE_CROSSCOMPILING_EMULATOR "${PROJECT_SOURCE_DIR}/scripts/wine-run.sh")

include(${CMAKE_CURRENT_LIST_DIR}/MinGWGoogleTest.cmake)

include(GoogleTest)
enable_testing()

set(ZORVIA_WINE_ENV "ZORVIA_WINE_BUILD=${CMAKE_BINARY_DIR}")
add_test(NAME wine.display.start
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-display.sh start ${CMAKE_BINARY_DIR})
add_test(NAME wine.display.stop
  COMMAND ${PROJECT_SOURCE_DIR}/scripts/wine-display.sh stop ${CMAKE_BINARY_DIR})
set_tests_properties(wine.display.start PROPERTIES FIXTURES_SETUP wine_display)
set_tests_properties(wine.display.stop PROPERTIES FIXTURES_CLEANUP wine_display)

# A test program for Windows; each case is registered with CTest on its own, found by running the
# program under Wine after the build. PROPERTIES: more test properties for every case.
function(zorvia_add_wine_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBRARIES;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBRARIES} gmock gtest_main)
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  gtest_discover_tests(${name}
    TEST_PREFIX "wine."
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR}
    PROPERTIES ENVIRONMENT "${ZORVIA_WINE_ENV}" FIXTURES_REQUIRED wine_display TIMEOUT 120
      ${ARG_PROPERTIES}
    DISCOVERY_TIMEOUT 180)
endfunction()
