# Runs the Windows programs of a cross-compiled build under Wine: sets CMAKE_CROSSCOMPILING_EMULATOR
# (which CTest and test discovery use) and keeps a private Wine prefix inside the build folder, so
# that no run touches the user's own ~/.wine. Include it before the test programs are added and
# give each of them zorvia_runs_under_wine(target).
#
#   ZORVIA_WINEPREFIX  the prefix folder (default: <build>/wineprefix-console)
#   ZORVIA_WINE_ENV    the environment every Wine process gets, as a list of NAME=VALUE
#   ZORVIA_WINE        the wine program

include_guard(GLOBAL)

find_program(ZORVIA_WINE wine REQUIRED)
# Its own prefix, and so its own Wine server: the window tests of the `windows` build run in
# another, whose desktop must be started on their virtual display, not by a console test.
set(ZORVIA_WINEPREFIX "${CMAKE_BINARY_DIR}/wineprefix-console" CACHE PATH
    "Private Wine prefix of this build's console tests")
# No debug channel output: it would mix with the programs' own output that test discovery reads.
# Mono and Gecko are never wanted, and their installers would try to open a window.
set(ZORVIA_WINE_ENV "WINEPREFIX=${ZORVIA_WINEPREFIX}" "WINEDEBUG=-all"
    "WINEDLLOVERRIDES=mscoree,mshtml=")
set(CMAKE_CROSSCOMPILING_EMULATOR env ${ZORVIA_WINE_ENV} ${ZORVIA_WINE})

# The prefix is made once, at build time, before any test program runs: Wine processes started
# in parallel on a missing prefix would each try to create it. `wineserver -w` waits until the
# prefix's registry is on disk.
get_filename_component(_zorvia_wine_dir "${ZORVIA_WINE}" DIRECTORY)
find_program(ZORVIA_WINESERVER wineserver HINTS "${_zorvia_wine_dir}" /usr/lib/wine REQUIRED)
set(_zorvia_prefix_stamp "${ZORVIA_WINEPREFIX}/system.reg")
add_custom_command(
  OUTPUT "${_zorvia_prefix_stamp}"
  COMMAND env ${ZORVIA_WINE_ENV} "${ZORVIA_WINE}" wineboot --init
  COMMAND env ${ZORVIA_WINE_ENV} "${ZORVIA_WINESERVER}" --wait
  COMMENT "Preparing the Wine prefix ${ZORVIA_WINEPREFIX}"
  VERBATIM)
add_custom_target(zorvia_wine_prefix DEPENDS "${_zorvia_prefix_stamp}")

# The program `target` is run under Wine (by test discovery right after it is linked, and by
# CTest), so the prefix must be ready first.
function(zorvia_runs_under_wine target)
  add_dependencies(${target} zorvia_wine_prefix)
endfunction()
