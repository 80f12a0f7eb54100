# libFuzzer targets: every folder fuzz/<name>/ holding fuzz_<name>.cpp (and corpus/, optionally
# dict) becomes the executable fuzz_<name>. A folder with its own CMakeLists.txt builds itself;
# otherwise the target links the libraries listed in KORVA_FUZZ_LIBS_<name> below.
# Only with -DKORVA_FUZZ=ON and clang (the root CMakeLists instruments the whole tree then);
# scripts/fuzz.sh builds them in a build dir of their own.

set(KORVA_FUZZ_LIBS_oracle_bridge korva_hostdb korva_hostdb_bridge korva_db SQLite::SQLite3 Qt6::Core)
set(KORVA_FUZZ_LIBS_format_models korva_hostdb_bridge korva_db Qt6::Core)
set(KORVA_FUZZ_LIBS_numedit_keys Qt6::Core)
set(KORVA_FUZZ_LIBS_layout_loader korva_report Qt6::Gui)
set(KORVA_FUZZ_LIBS_localizer_ini korva_i18n Qt6::Core)
set(KORVA_FUZZ_LIBS_script_splitter korva_db Qt6::Core)
# Sources from outside fuzz/<name>/ that a target compiles in (plain logic not in a library of its own).
set(KORVA_FUZZ_SOURCES_numedit_keys ${CMAKE_SOURCE_DIR}/src/forms/numedit_logic.cpp)
set(KORVA_FUZZ_SOURCES_script_splitter ${CMAKE_SOURCE_DIR}/apps/korva-sql/shell.cpp)
set(KORVA_FUZZ_LIBS_soap_writer korva_services korva_services_registry PkgConfig::LIBXML2 Qt6::Core)

add_custom_target(fuzzers)

# korva_add_fuzzer(NAME SOURCES ... LIBS ...): one libFuzzer executable fuzz_NAME.
function(korva_add_fuzzer name)
  cmake_parse_arguments(F "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(fuzz_${name} ${F_SOURCES})
  target_link_libraries(fuzz_${name} PRIVATE ${F_LIBS})
  target_link_options(fuzz_${name} PRIVATE -fsanitize=fuzzer)
  target_include_directories(fuzz_${name} PRIVATE ${CMAKE_SOURCE_DIR}/src ${CMAKE_SOURCE_DIR}/fuzz
                                                     ${CMAKE_SOURCE_DIR}/apps/korva-sql)
  add_dependencies(fuzzers fuzz_${name})
endfunction()

file(GLOB _fuzz_dirs LIST_DIRECTORIES true RELATIVE ${CMAKE_SOURCE_DIR}/fuzz CONFIGURE_DEPENDS
     ${CMAKE_SOURCE_DIR}/fuzz/*)
list(SORT _fuzz_dirs)
foreach(_name ${_fuzz_dirs})
  set(_dir ${CMAKE_SOURCE_DIR}/fuzz/${_name})
  if(NOT IS_DIRECTORY ${_dir})
    continue()
  endif()
  if(EXISTS ${_dir}/CMakeLists.txt)
    add_subdirectory(${_dir} ${CMAKE_BINARY_DIR}/fuzz/${_name})
  elseif(EXISTS ${_dir}/fuzz_${_name}.cpp)
    file(GLOB _srcs ${_dir}/*.cpp)
    set(_libs ${KORVA_FUZZ_LIBS_${_name}})
    if(NOT _libs)
      message(WARNING "fuzz/${_name}: no KORVA_FUZZ_LIBS_${_name} in cmake/Fuzz.cmake; linking Qt6::Core only")
      set(_libs Qt6::Core)
    endif()
    korva_add_fuzzer(${_name} SOURCES ${_srcs} ${KORVA_FUZZ_SOURCES_${_name}} LIBS ${_libs})
  endif()
endforeach()
