# Headers are included by their path from the project root ("platform/machine/machine.h"), yet
# the root is on no include path. Each library has an include folder of its own in the build
# tree, build/include/TARGET/, that holds nothing but a link to its source folder under the
# folder's own path. A target sees a layer's headers only when it links that layer, so an include
# that runs the wrong way fails to compile.

# Makes FOLDER (a path from the project root) includable by that path for TARGET and for what
# links it; with FROM BASE, by its path from BASE instead. SCOPE is PUBLIC, PRIVATE, or INTERFACE
# for a header-only target.
function(cellmap_include_folder target folder scope)
  cmake_parse_arguments(PARSE_ARGV 3 arg "" "FROM" "")
  set(spelling ${folder})
  if(arg_FROM)
    file(RELATIVE_PATH spelling ${PROJECT_SOURCE_DIR}/${arg_FROM} ${PROJECT_SOURCE_DIR}/${folder})
  endif()
  set(include_root ${PROJECT_BINARY_DIR}/include/${target})
  get_filename_component(parent ${include_root}/${spelling} DIRECTORY)
  file(MAKE_DIRECTORY ${parent})
  file(CREATE_LINK ${PROJECT_SOURCE_DIR}/${folder} ${include_root}/${spelling} SYMBOLIC)
  target_include_directories(${target} ${scope} ${include_root})
endfunction()

# A layer: the static library TARGET of the .cpp files in FOLDER, whose headers are included
# through its include folder.
function(cellmap_layer target folder)
  file(GLOB sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/${folder}/*.cpp)
  add_library(${target} STATIC ${sources})
  target_link_libraries(${target} PRIVATE cellmap_warnings)
  cellmap_include_folder(${target} ${folder} PUBLIC)
endfunction()
