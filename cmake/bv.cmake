# Helpers shared by every CMakeLists of the tree.

# add_subdirectory for parts of the tree that may not exist yet.
function(bv_optional_subdirectory dir)
  if(EXISTS ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt)
    add_subdirectory(${dir})
  endif()
endfunction()

# bv_sources(var file...): the files this build compiles for the given files of
# the tree: the files themselves, or in the clang build (BV_FUZZ) their copies
# under BV_MIRROR with the Shift-JIS literals escaped, each remade when its
# file changes.
function(bv_sources var)
  if(NOT BV_FUZZ)
    set(${var} ${ARGN} PARENT_SCOPE)
    return()
  endif()
  set(copies)
  foreach(src ${ARGN})
    file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR} ${src})
    set(copy ${BV_MIRROR}/${rel})
    add_custom_command(OUTPUT ${copy} COMMAND sjislit ${src} ${copy}
                       DEPENDS ${src} sjislit VERBATIM)
    list(APPEND copies ${copy})
  endforeach()
  set(${var} ${copies} PARENT_SCOPE)
endfunction()

# bv_module_library(name [LIBS lib...])
# A static library of the folder's platform-free *.cpp plus the *.cpp of its
# win32/ or posix/ subfolder, whichever this build is for.
function(bv_module_library name)
  cmake_parse_arguments(A "" "" "LIBS" ${ARGN})
  file(GLOB core CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB plat CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${BV_PLATFORM}/*.cpp)
  bv_sources(srcs ${core} ${plat})
  add_library(${name} STATIC ${srcs})
  if(A_LIBS)
    target_link_libraries(${name} PUBLIC ${A_LIBS})
  endif()
endfunction()

# bv_tests(dir [LIBS lib...] [SERIAL])
# One test program per tests/<dir>/*_test.cpp, registered with CTest as
# <dir>_<name>.  Windows test programs run through Wine (the cross-compiling
# emulator).  SERIAL: the tests use the X display and its keyboard focus, so
# they run alone.
function(bv_tests dir)
  cmake_parse_arguments(A "SERIAL" "" "LIBS" ${ARGN})
  file(GLOB srcs CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/tests/${dir}/*_test.cpp)
  foreach(src ${srcs})
    get_filename_component(n ${src} NAME_WE)
    string(REPLACE "/" "_" prefix ${dir})
    set(t ${prefix}_${n})
    add_executable(${t} ${src})
    target_link_libraries(${t} PRIVATE ${A_LIBS} bvtestsupport bvtestmain)
    if(WIN32)
      # No symbol table: it doubled each Windows test program's size.
      target_link_options(${t} PRIVATE -s)
    endif()
    add_test(NAME ${t} COMMAND ${t})
    set_tests_properties(${t} PROPERTIES
      ENVIRONMENT "BV_SOURCE_DIR=${CMAKE_SOURCE_DIR};BV_BINARY_DIR=${CMAKE_BINARY_DIR}"
      TIMEOUT 300)
    if(A_SERIAL)
      set_tests_properties(${t} PROPERTIES RUN_SERIAL TRUE)
    endif()
  endforeach()
endfunction()

# bv_existing_libraries(var): the platform-free libraries of the tree that this
# build has, highest first, for programs that may use any of them (fuzz
# targets, benchmarks).
function(bv_existing_libraries var)
  set(libs)
  foreach(lib bvsymindex bvview bvfind bvsearch bvcommands bvstore bvmacro bvlib)
    if(TARGET ${lib})
      list(APPEND libs ${lib})
    endif()
  endforeach()
  set(${var} ${libs} PARENT_SCOPE)
endfunction()
