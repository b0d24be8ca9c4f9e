# Include roots of their own for every library: its headers are linked (symbolically) into a
# directory of the build tree named after the target, and only that directory is on the include
# path of the target and of what links it. A target sees the headers of the libraries it links
# and no others, so an include that runs against the layers ("door/visit.h" in the nightly run)
# fails to build instead of only failing to link. `patterns` are globs under the source root
# ("door/*.h"), kept as they are there, so an include reads the same with either root.
function(dustmarrow_headers target scope)
  set(root ${CMAKE_BINARY_DIR}/include/${target})
  file(REMOVE_RECURSE ${root})
  foreach(pattern IN LISTS ARGN)
    file(GLOB headers CONFIGURE_DEPENDS RELATIVE ${PROJECT_SOURCE_DIR} ${PROJECT_SOURCE_DIR}/${pattern})
    foreach(header IN LISTS headers)
      get_filename_component(folder ${root}/${header} DIRECTORY)
      file(MAKE_DIRECTORY ${folder})
      file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${header} ${root}/${header} SYMBOLIC)
    endforeach()
  endforeach()
  target_include_directories(${target} ${scope} ${root})
endfunction()
