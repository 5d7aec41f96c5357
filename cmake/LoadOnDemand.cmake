# A library the program opens by name when it first needs it instead of linking it: the target
# compiles against the library's headers and is told the name to open, the library's SONAME
# (e.g. "libgsf-1.so.114"), which is also the name the Debian package depends on. Each such
# library's Debian package is gathered in EMPLOYEE_ON_DEMAND_PACKAGES for the package's Depends.
#
#   employee_load_on_demand(<target> <imported pkg-config target> <library file> <definition>)
function(employee_load_on_demand target headers library definition)
  execute_process(COMMAND ${CMAKE_OBJDUMP} -p ${library} OUTPUT_VARIABLE dynamic RESULT_VARIABLE failed)
  string(REGEX MATCH "SONAME +([^ \n]+)" found "${dynamic}")
  if(failed OR NOT found)
    message(FATAL_ERROR "No SONAME found in ${library}")
  endif()
  set(soname ${CMAKE_MATCH_1})
  target_include_directories(${target} PRIVATE $<TARGET_PROPERTY:${headers},INTERFACE_INCLUDE_DIRECTORIES>)
  target_compile_options(${target} PRIVATE $<TARGET_PROPERTY:${headers},INTERFACE_COMPILE_OPTIONS>)
  target_compile_definitions(${target} PRIVATE ${definition}="${soname}")

  get_filename_component(folder ${library} DIRECTORY)
  execute_process(COMMAND dpkg-query -S ${folder}/${soname} OUTPUT_VARIABLE owner ERROR_QUIET)
  if(owner MATCHES "^([^:,]+)")
    set_property(GLOBAL APPEND PROPERTY EMPLOYEE_ON_DEMAND_PACKAGES ${CMAKE_MATCH_1})
  else()
    message(WARNING "No Debian package holds ${folder}/${soname}; the package will not depend on it")
  endif()
endfunction()
