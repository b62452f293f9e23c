# The C++ declarations of the automation interfaces are generated at build time from the type
# library's table by a small host program, so the declarations and the table cannot drift apart.
set(KELO_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
set(KELO_INTERFACES_HEADER ${KELO_GENERATED_DIR}/automation/Interfaces.h)
# The public header hosts compile against (installed as <prefix>/include/kelo/kelo.h): the
# runtime's types, the interfaces and the library's exports, for C and C++.
set(KELO_PUBLIC_INCLUDE_DIR ${CMAKE_BINARY_DIR}/include)
set(KELO_PUBLIC_HEADER ${KELO_PUBLIC_INCLUDE_DIR}/kelo/kelo.h)
set(KELO_PUBLIC_HEADER_TEMPLATE ${CMAKE_SOURCE_DIR}/tools/typelibgen/kelo.h.in)

add_executable(kl_typelib_gen
  ${CMAKE_SOURCE_DIR}/tools/typelibgen/GenerateInterfaces.cpp
  ${CMAKE_SOURCE_DIR}/src/automation/TypeLibraryTable.cpp)
target_link_libraries(kl_typelib_gen PRIVATE kl_automation_headers)

add_custom_command(OUTPUT ${KELO_INTERFACES_HEADER} ${KELO_PUBLIC_HEADER}
  COMMAND ${CMAKE_COMMAND} -E make_directory ${KELO_GENERATED_DIR}/automation ${KELO_PUBLIC_INCLUDE_DIR}/kelo
  COMMAND kl_typelib_gen ${KELO_INTERFACES_HEADER} ${KELO_PUBLIC_HEADER_TEMPLATE} ${KELO_PUBLIC_HEADER}
  DEPENDS kl_typelib_gen ${KELO_PUBLIC_HEADER_TEMPLATE}
  COMMENT "Generating the automation interface declarations and the public header")
add_custom_target(kl_typelib_interfaces DEPENDS ${KELO_INTERFACES_HEADER} ${KELO_PUBLIC_HEADER})
# What a host sees: the public header only.
add_library(kelo_public_header INTERFACE)
target_include_directories(kelo_public_header INTERFACE ${KELO_PUBLIC_INCLUDE_DIR})
add_dependencies(kelo_public_header kl_typelib_interfaces)

add_dependencies(kl_automation kl_typelib_interfaces)
target_sources(kl_automation PRIVATE ${KELO_INTERFACES_HEADER})
target_include_directories(kl_automation_headers INTERFACE ${KELO_GENERATED_DIR})
