# The Windows version record and icon of a program: file and product version
# major.minor.0.revision, written as text with the minor number in two digits and the revision in
# four (1.6.1 gives 1.06.0001). MANIFEST names an application manifest to embed as well.
function(zorvia_zero_pad out value width)
  set(text "${value}")
  string(LENGTH "${text}" length)
  while(length LESS width)
    string(PREPEND text "0")
    math(EXPR length "${length} + 1")
  endwhile()
  set(${out} "${text}" PARENT_SCOPE)
endfunction()

function(zorvia_add_version_record target)
  cmake_parse_arguments(ARG "" "MANIFEST" "" ${ARGN})
  zorvia_zero_pad(minor_text ${PROJECT_VERSION_MINOR} 2)
  zorvia_zero_pad(revision_text ${PROJECT_VERSION_PATCH} 4)
  set(ZORVIA_VERSION_TEXT "${PROJECT_VERSION_MAJOR}.${minor_text}.${revision_text}")
  set(ZORVIA_ICON_FILE "${PROJECT_SOURCE_DIR}/resources/icons/zorvia_icon.ico")
  set(ZORVIA_MANIFEST_LINE "")
  if(ARG_MANIFEST)
    # 1 is the manifest of a program, 24 the manifest resource type.
    set(ZORVIA_MANIFEST_LINE "1 24 \"${ARG_MANIFEST}\"")
  endif()
  set(rc "${CMAKE_CURRENT_BINARY_DIR}/${target}.rc")
  configure_file(${PROJECT_SOURCE_DIR}/resources/zorvia-utilities.rc.in ${rc} @ONLY)
  target_sources(${target} PRIVATE ${rc})
endfunction()
