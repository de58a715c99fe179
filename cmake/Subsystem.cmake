# glenmoor_subsystem(NAME [DEPS lib...]): the library of one folder, from every .cpp in it (new files are
# picked up without editing a list).
# A folder with no sources yet is an interface library, so that its dependents still link.
function(glenmoor_subsystem name)
  cmake_parse_arguments(S "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${name} STATIC ${sources})
    target_link_libraries(${name} PUBLIC ${S_DEPS})
  else()
    add_library(${name} INTERFACE)
    target_link_libraries(${name} INTERFACE ${S_DEPS})
  endif()
endfunction()
