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

# korva_library_root(TARGET [BASE]): the library's headers are reached as "<folder>/<file>.h"
# (its folder under src/). BASE marks the layers under the product (db, the host database, report,
# i18n, ui): each gets an include root of its own in the build tree holding only its folder, so it
# sees its own headers and those of the libraries it links, nothing else; and it may link only
# other BASE libraries (korva_check_layers), so it can never include a product header.
function(korva_library_root name)
  cmake_parse_arguments(L "BASE" "" "" ${ARGN})
  get_target_property(_type ${name} TYPE)
  set(_scope PUBLIC)
  if(_type STREQUAL "INTERFACE_LIBRARY")
    set(_scope INTERFACE)
  endif()
  if(L_BASE)
    file(RELATIVE_PATH _dir ${CMAKE_SOURCE_DIR}/src ${CMAKE_CURRENT_SOURCE_DIR})
    set(_root ${CMAKE_BINARY_DIR}/include/${name})
    get_filename_component(_parent ${_root}/${_dir} DIRECTORY)
    file(MAKE_DIRECTORY ${_parent})
    if(NOT EXISTS ${_root}/${_dir})
      file(CREATE_LINK ${CMAKE_CURRENT_SOURCE_DIR} ${_root}/${_dir} SYMBOLIC)
    endif()
    target_include_directories(${name} ${_scope} ${_root})
    set_property(GLOBAL APPEND PROPERTY KORVA_BASE_LIBRARIES ${name})
  else()
    # Product code may use any product folder; the layers under it only through what it links.
    target_include_directories(${name} ${_scope} ${CMAKE_SOURCE_DIR}/src)
  endif()
endfunction()

# Fails the configuration when a base layer links a product library.
function(korva_check_layers)
  get_property(_base GLOBAL PROPERTY KORVA_BASE_LIBRARIES)
  foreach(_lib ${_base})
    get_target_property(_type ${_lib} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_links ${_lib} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(_links ${_lib} LINK_LIBRARIES)
    endif()
    foreach(_dep ${_links})
      if(_dep MATCHES "^korva_" AND NOT _dep IN_LIST _base)
        message(FATAL_ERROR "${_lib} is a base layer and links ${_dep}, a product library: "
                            "db/, hostdb/, report/, i18n/ and ui/ never use product code")
      endif()
    endforeach()
  endforeach()
endfunction()
