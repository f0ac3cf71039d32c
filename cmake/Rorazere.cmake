# Every target of the project is declared through these helpers, so warnings,
# include roots and globbing stay the same everywhere.

set(RORAZERE_WARNINGS -Wall -Wextra -Wshadow -Wnon-virtual-dtor -Woverloaded-virtual
    -Wcast-qual -Wmissing-include-dirs -Wundef)
if(RORAZERE_WERROR)
  list(APPEND RORAZERE_WARNINGS -Werror)
endif()

# Linked into every program: tells LeakSanitizer about leaks inside system
# libraries that no program can free, and ThreadSanitizer about the image
# library's OpenMP internals (harmless in normal builds).
set(RORAZERE_LSAN_SUPPRESSIONS ${PROJECT_SOURCE_DIR}/cmake/lsan_suppressions.cpp)

# rorazere_library(<name> [DEPS <targets>...])
# A static library made of every .cpp in the calling folder.
function(rorazere_library name)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.h)
  if(NOT sources)
    # A layer that has no code yet still links, so its users can name it.
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${name} INTERFACE ${ARG_DEPS})
    return()
  endif()
  add_library(${name} STATIC ${sources} ${headers})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR} ${PROJECT_BINARY_DIR}/generated)
  target_compile_options(${name} PRIVATE ${RORAZERE_WARNINGS})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
endfunction()

# rorazere_test(<name> FOLDER <folder> | SOURCES <files>... [DEPS <targets>...] [OWN_MAIN]
#               [LABELS <labels>...])
# One GoogleTest program from every .cpp in <folder> (or the given files),
# registered with CTest under LABELS (default: unit).
# OWN_MAIN: the folder brings its own main() (the Qt tests make a QApplication).
function(rorazere_test name)
  cmake_parse_arguments(ARG "OWN_MAIN" "FOLDER" "DEPS;SOURCES;LABELS" ${ARGN})
  if(ARG_SOURCES)
    set(sources ${ARG_SOURCES})
  else()
    file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/${ARG_FOLDER}/*.cpp)
  endif()
  if(NOT sources)
    return()
  endif()
  if(NOT ARG_LABELS)
    set(ARG_LABELS unit)
  endif()

  add_executable(${name} ${sources} ${RORAZERE_LSAN_SUPPRESSIONS})
  target_compile_options(${name} PRIVATE ${RORAZERE_WARNINGS})
  target_include_directories(${name} PRIVATE ${PROJECT_SOURCE_DIR}/tests)
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} test_support GTest::gtest GTest::gmock)
  if(NOT ARG_OWN_MAIN)
    target_link_libraries(${name} PRIVATE GTest::gtest_main)
  endif()
  # Tests never need a real display; windows go to Qt's offscreen platform.
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 120
    PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen" LABELS "${ARG_LABELS}")
endfunction()

# Embeds a binary file as `const unsigned char <symbol>[]` and `<symbol>_size`.
function(rorazere_embed out_var input symbol)
  set(out ${PROJECT_BINARY_DIR}/generated/embedded/${symbol}.h)
  add_custom_command(
    OUTPUT ${out}
    COMMAND ${CMAKE_COMMAND} -DINPUT=${input} -DOUTPUT=${out} -DSYMBOL=${symbol}
            -P ${PROJECT_SOURCE_DIR}/cmake/Embed.cmake
    DEPENDS ${input} ${PROJECT_SOURCE_DIR}/cmake/Embed.cmake
    VERBATIM)
  set(${out_var} ${${out_var}} ${out} PARENT_SCOPE)
endfunction()
