# The C++ declarations of the automation interfaces are generated at build time from the type
# library's table by a small host program, so the declarations and the table cannot drift apart.
set(KELO_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(KELO_INTERFACES_HEADER ${KELO_GENERATED_DIR}/automation/Interfaces.h)

add_executable(kl_typelib_gen
  ${CMAKE_SOURCE_DIR}/tools/typelibgen/GenerateInterfaces.cpp
  ${CMAKE_SOURCE_DIR}/src/automation/TypeLibraryTable.cpp)
target_link_libraries(kl_typelib_gen PRIVATE kl_automation_headers)

add_custom_command(OUTPUT ${KELO_INTERFACES_HEADER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELO_GENERATED_DIR}/automation
  COMMAND kl_typelib_gen ${KELO_INTERFACES_HEADER}
  DEPENDS kl_typelib_gen
  COMMENT "Generating the automation interface declarations")
add_custom_target(kl_typelib_interfaces DEPENDS ${KELO_INTERFACES_HEADER})

add_dependencies(kl_automation kl_typelib_interfaces)
target_sources(kl_automation PRIVATE ${KELO_INTERFACES_HEADER})
target_include_directories(kl_automation_headers INTERFACE ${KELO_GENERATED_DIR})
