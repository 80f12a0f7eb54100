# korva_add_report_plugin(TARGET OPEN_EXPORT name SOURCES ... LIBS ... [EXAMPLE])
# A report plug-in: a shared library lib<TARGET>.so with exactly three visible functions, DBSync,
# OPEN_EXPORT and LibExit (a version script written here makes every other symbol local, static
# archives included), korva_db shared with the host, the plug-in machinery linked in. It sits next
# to korva-host in bin/, where the host looks for it, and installs into the library folder; an
# EXAMPLE plug-in (the guide's, among the tests) is neither installed nor built with korva-host.
function(korva_add_report_plugin name)
  cmake_parse_arguments(P "EXAMPLE" "OPEN_EXPORT" "SOURCES;LIBS" ${ARGN})
  if(NOT P_OPEN_EXPORT)
    message(FATAL_ERROR "korva_add_report_plugin(${name}): OPEN_EXPORT is required")
  endif()
  set(_map ${CMAKE_CURRENT_BINARY_DIR}/${name}.map)
  file(CONFIGURE OUTPUT ${_map} CONTENT "{\n  global:\n    DBSync;\n    ${P_OPEN_EXPORT};\n    LibExit;\n  local:\n    *;\n};\n")
  add_library(${name} SHARED ${P_SOURCES})
  target_link_libraries(${name} PRIVATE korva_plugin_library ${P_LIBS})
  set_target_properties(${name} PROPERTIES
      CXX_VISIBILITY_PRESET hidden
      VISIBILITY_INLINES_HIDDEN ON
      LIBRARY_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/bin
      LINK_DEPENDS ${_map}
      INSTALL_RPATH "$ORIGIN")
  target_link_options(${name} PRIVATE
      "LINKER:--version-script=${_map}"
      "LINKER:--exclude-libs,ALL"
      "LINKER:--no-undefined")
  if(P_EXAMPLE)
    return()
  endif()
  # The plug-in is loaded by its plain name: no version in it. It finds libkorva_db beside it.
  install(TARGETS ${name} LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR})
  # korva-host is built with the plug-ins it loads.
  set_property(GLOBAL APPEND PROPERTY KORVA_REPORT_PLUGINS ${name})
endfunction()
