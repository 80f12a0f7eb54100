# korva_add_test(NAME SOURCES a.cpp b.cpp LIBS x y)
# One GoogleTest executable; every case registered with CTest; widgets run offscreen.
function(korva_add_test name)
  cmake_parse_arguments(T "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  target_link_libraries(${name} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main)
  target_compile_definitions(${name} PRIVATE KORVA_SOURCE_DIR="${CMAKE_SOURCE_DIR}"
                                             KORVA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name}
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen;LC_ALL=C.UTF-8"
    DISCOVERY_TIMEOUT 60)
endfunction()

# korva_add_bench(NAME SOURCES ... LIBS ...): a plain executable printing "NAME VALUE UNIT" lines.
function(korva_add_bench name)
  cmake_parse_arguments(B "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${B_SOURCES})
  target_link_libraries(${name} PRIVATE ${B_LIBS})
endfunction()

# The folder a library's headers are named from: src/ for the product, the top folder otherwise
# (tests/ for the guide's example report).
function(korva_library_include_dir out)
  file(RELATIVE_PATH _rel ${CMAKE_SOURCE_DIR} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REGEX REPLACE "/.*" "" _top "${_rel}")
  set(${out} ${CMAKE_SOURCE_DIR}/${_top} PARENT_SCOPE)
endfunction()

# korva_library_root(TARGET [HEADERS]): the library's headers are reached as "<folder>/<file>.h"
# (its folder under src/) through an include root of its own in the build tree, so that it and
# whoever links it see its headers and those of the libraries it links, nothing else. A library
# alone in its folder gets the folder; one that shares its folder with another library (it lists
# its headers among its sources; HEADERS says so, as korva_add_report does) gets just the headers
# it lists. Which library may link which is the rank table's (cmake/Layers.cmake).
function(korva_library_root name)
  cmake_parse_arguments(L "BASE;HEADERS" "" "" ${ARGN})
  get_target_property(_type ${name} TYPE)
  set(_scope PUBLIC)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    set(_scope INTERFACE)
  endif()
  korva_library_include_dir(_base)
  file(RELATIVE_PATH _dir ${_base} ${CMAKE_CURRENT_SOURCE_DIR})
  set(_root ${CMAKE_BINARY_DIR}/include/${name})
  file(STRINGS ${CMAKE_CURRENT_SOURCE_DIR}/CMakeLists.txt _libraries REGEX "^add_library\\(")
  list(LENGTH _libraries _count)
  if(L_HEADERS)
    set(_count 2)
  endif()
  get_target_property(_sources ${name} SOURCES)
  set(_headers)
  if(_sources)
    list(FILTER _sources INCLUDE REGEX "\\.h$")
    set(_headers ${_sources})
  endif()
  file(REMOVE_RECURSE ${_root})
  if(_count GREATER 1)
    if(NOT _headers)
      message(FATAL_ERROR "${name} shares ${_dir} with another library: list its headers among its sources")
    endif()
    # Only the listed headers (a link per file).
    foreach(_h ${_headers})
      get_filename_component(_hdir ${_root}/${_dir}/${_h} DIRECTORY)
      file(MAKE_DIRECTORY ${_hdir})
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR}/${_h} ${_root}/${_dir}/${_h} SYMBOLIC)
    endforeach()
  else()
    get_filename_component(_parent ${_root}/${_dir} DIRECTORY)
    file(MAKE_DIRECTORY ${_parent})
    file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${_root}/${_dir} SYMBOLIC)
  endif()
  target_include_directories(${name} ${_scope} ${_root})
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/Layers.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Translations.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/Report.cmake)
