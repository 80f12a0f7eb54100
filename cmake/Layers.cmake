# The rank of every library of src/ and apps/. A library links only libraries of a lower rank:
# korva_check_layers() fails the configuration on a link to the same rank (sideways) or above
# (upward), and on a library missing from the table. A new shared library gets a row here; a
# report's libraries take the rank of their role (korva_add_report gives them one).
set(KORVA_LAYER_RANKS
  # What every layer may use; the plug-in's C interface, for hosts.
  korva_common 0
  korva_plugin_abi 0
  # Layers under the product: data access, languages, widget plumbing, the host database, the
  # report engine. They never use product code.
  korva_db 1
  korva_i18n 1
  korva_ui 2
  korva_hostdb_bridge 2
  korva_report 3
  korva_hostdb 3
  # Product foundations: the data module, service contracts, boleto maps.
  korva_data 4
  korva_services_registry 4
  korva_boleto 4
  korva_services 5
  # File writers and exporters, base forms, the plug-in boundary, the error dialog.
  korva_output 5
  korva_forms 5
  korva_plugin 5
  korva_errors 5
  # Windows over the forms (lookups; the print frame, the preview and the export dialog), the
  # report skeleton and the accounting report every plug-in carries.
  korva_lookup 6
  korva_windows 6
  korva_reports_common 6
  korva_accounting 6
  # The plug-in library every report plug-in links, and the host's own library.
  korva_plugin_library 9
  korva_host_core 10
  # What draws the windows for korva-host --screenshots, over the host's session.
  korva_host_screenshots 11
)

# The ranks of the roles of a report's targets (korva_add_report): its logic, its windows, its
# plug-in.
set(KORVA_LAYER_ROLES
  report 7
  report_form 8
  report_plugin 10
)

# Links allowed against the ranks, as "library>dependency". None.
set(KORVA_LAYER_EXCEPTIONS)

# Every library target defined under `dir`, its subfolders included.
function(_korva_libraries dir out)
  get_property(_targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  set(_found)
  foreach(_t ${_targets})
    get_target_property(_type ${_t} TYPE)
    # (qt_add_resources adds object libraries of its own to a library; they belong to it.)
    if(_type MATCHES "^(STATIC|SHARED|MODULE|OBJECT|INTERFACE)_LIBRARY$" AND NOT _t MATCHES "_resources_[0-9]+$")
      list(APPEND _found ${_t})
    endif()
  endforeach()
  get_property(_subdirs DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(_d ${_subdirs})
    _korva_libraries(${_d} _more)
    list(APPEND _found ${_more})
  endforeach()
  set(${out} ${_found} PARENT_SCOPE)
endfunction()

# Fails the configuration on a library without a rank and on any link that is not downward.
function(korva_check_layers)
  set(_ranked)
  set(_table ${KORVA_LAYER_RANKS})
  while(_table)
    list(POP_FRONT _table _lib _rank)
    set(_rank_${_lib} ${_rank})
    list(APPEND _ranked ${_lib})
  endwhile()
  set(_roles ${KORVA_LAYER_ROLES})
  while(_roles)
    list(POP_FRONT _roles _role _rank)
    set(_role_rank_${_role} ${_rank})
  endwhile()

  _korva_libraries(${CMAKE_SOURCE_DIR} _all)
  set(_checked)
  foreach(_lib ${_all})
    get_target_property(_role ${_lib} KORVA_LAYER_ROLE)
    if(_role)
      if(NOT DEFINED _role_rank_${_role})
        message(FATAL_ERROR "${_lib} has the role ${_role}, which has no rank in cmake/Layers.cmake")
      endif()
      set(_rank_${_lib} ${_role_rank_${_role}})
      list(APPEND _ranked ${_lib})
      list(APPEND _checked ${_lib})
      continue()
    endif()
    get_target_property(_src ${_lib} SOURCE_DIR)
    if(NOT _src MATCHES "^${CMAKE_SOURCE_DIR}/(src|apps)(/|$)")
      continue()
    endif()
    if(NOT _lib IN_LIST _ranked)
      message(FATAL_ERROR "${_lib} has no rank: give it one in cmake/Layers.cmake (it is defined in ${_src})")
    endif()
    list(APPEND _checked ${_lib})
  endforeach()

  foreach(_lib ${_checked})
    get_target_property(_type ${_lib} TYPE)
    if(_type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(_links ${_lib} INTERFACE_LINK_LIBRARIES)
    else()
      get_target_property(_links ${_lib} LINK_LIBRARIES)
    endif()
    if(NOT _links)
      continue()
    endif()
    foreach(_dep ${_links})
      if(NOT _dep IN_LIST _ranked OR "${_lib}>${_dep}" IN_LIST KORVA_LAYER_EXCEPTIONS)
        continue()
      endif()
      if(NOT _rank_${_dep} LESS _rank_${_lib})
        if(_rank_${_dep} EQUAL _rank_${_lib})
          set(_how "beside it (rank ${_rank_${_dep}})")
        else()
          set(_how "above it (rank ${_rank_${_dep}})")
        endif()
        message(FATAL_ERROR "${_lib} (rank ${_rank_${_lib}}) links ${_dep}, a library ${_how}: "
                            "a library links only libraries of a lower rank (cmake/Layers.cmake)")
      endif()
    endforeach()
  endforeach()
endfunction()
