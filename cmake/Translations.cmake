# Qt's translation system: Portuguese source texts in tr() / QT_TR_NOOP, one catalogue per plug-in
# (plus the one of the layers every plug-in carries, and korva-host's), kept in the tree as
# translations/<name>_<lang>.ts beside the folder that declares it.
#
# korva_catalogue(<name> DIRS <folders...> [FILES <files...>])
#     lrelease compiles translations/<name>_es.ts and _en.ts into ${CMAKE_BINARY_DIR}/i18n/<name>_<lang>.qm
#     at build time (target korva_catalogue_<name>); the `lupdate` target refreshes the .ts files from
#     the sources of the folders (relative to the top of the tree) and the files (absolute paths).
#
# ${KORVA_REPORT_TEXTS} is a source korva_register_reports() generates for lupdate alone: every
# report's caption and menu texts, context "plugin::ReportPlugin".
# korva_embed_catalogues(<target> <prefix> <names...>)
#     compiles the catalogues' .qm files into <target> as resources :/i18n/<prefix>/<name>_<lang>.qm.

set(KORVA_LANGUAGES es en)
find_program(KORVA_LUPDATE NAMES lupdate lupdate-qt6 HINTS /usr/lib/qt6/bin ${QT6_INSTALL_PREFIX}/bin REQUIRED)
find_program(KORVA_LRELEASE NAMES lrelease lrelease-qt6 HINTS /usr/lib/qt6/bin ${QT6_INSTALL_PREFIX}/bin REQUIRED)
set(KORVA_QM_DIR ${CMAKE_BINARY_DIR}/i18n)
set(KORVA_REPORT_TEXTS ${CMAKE_BINARY_DIR}/generated/report_texts.cpp)

function(korva_catalogue name)
  cmake_parse_arguments(C "" "" "DIRS;FILES" ${ARGN})
  set(_qms)
  set(_ts)
  foreach(_lang ${KORVA_LANGUAGES})
    set(_t ${CMAKE_CURRENT_SOURCE_DIR}/translations/${name}_${_lang}.ts)
    set(_q ${KORVA_QM_DIR}/${name}_${_lang}.qm)
    add_custom_command(OUTPUT ${_q}
        COMMAND ${KORVA_LRELEASE} -silent -nounfinished ${_t} -qm ${_q}
        DEPENDS ${_t}
        COMMENT "lrelease ${name}_${_lang}"
        VERBATIM)
    list(APPEND _qms ${_q})
    list(APPEND _ts ${_t})
  endforeach()
  add_custom_target(korva_catalogue_${name} ALL DEPENDS ${_qms})
  set_property(GLOBAL PROPERTY KORVA_CATALOGUE_${name} ${_qms})
  set(_dirs)
  foreach(_d ${C_DIRS})
    list(APPEND _dirs ${CMAKE_SOURCE_DIR}/${_d})
  endforeach()
  add_custom_target(korva_lupdate_${name}
      COMMAND ${KORVA_LUPDATE} -silent -locations none -no-obsolete -source-language pt_BR -I ${CMAKE_SOURCE_DIR}/src ${_dirs} ${C_FILES} -ts ${_ts}
      VERBATIM)
  if(NOT TARGET lupdate)
    add_custom_target(lupdate)
  endif()
  add_dependencies(lupdate korva_lupdate_${name})
endfunction()

function(korva_embed_catalogues target prefix)
  set(_files)
  foreach(_name ${ARGN})
    get_property(_qms GLOBAL PROPERTY KORVA_CATALOGUE_${_name})
    if(NOT _qms)
      message(FATAL_ERROR "korva_embed_catalogues(${target}): no catalogue ${_name}")
    endif()
    set_source_files_properties(${_qms} PROPERTIES GENERATED TRUE)
    list(APPEND _files ${_qms})
    add_dependencies(${target} korva_catalogue_${_name})
  endforeach()
  qt_add_resources(${target} "${target}_i18n" PREFIX "/i18n/${prefix}" BASE ${KORVA_QM_DIR} FILES ${_files})
endfunction()
