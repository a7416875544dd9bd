# Shared helpers of the build: tree set-up, modules, tests.

set(VL_BIN_DIR ${CMAKE_BINARY_DIR}/bin)
set(CMAKE_RUNTIME_OUTPUT_DIRECTORY ${VL_BIN_DIR})
set(CMAKE_LIBRARY_OUTPUT_DIRECTORY ${VL_BIN_DIR})
set(CMAKE_ARCHIVE_OUTPUT_DIRECTORY ${CMAKE_BINARY_DIR}/lib)

macro(vl_setup_windows_tree)
  add_compile_definitions(WIN32 _WIN32_WINNT=0x0501 WINVER=0x0501 _CRT_SECURE_NO_WARNINGS)
  add_compile_options(-Wall -Wno-unknown-pragmas -Wno-missing-braces)
  # Debug builds keep function names and line tables (what Wine's backtraces show), not the
  # full debugging records, which were most of every object and of every link's time.
  add_compile_options($<$<CONFIG:Debug>:-g1>)
  # One shared C++ runtime for every module: exceptions and strings cross DLL boundaries.
  set(VL_RUNTIME_DLLS)
  if(CMAKE_SYSTEM_PROCESSOR STREQUAL "i686")
    set(_gccdir /usr/lib/gcc/i686-w64-mingw32/12-posix)
    list(APPEND VL_RUNTIME_DLLS ${_gccdir}/libstdc++-6.dll ${_gccdir}/libgcc_s_dw2-1.dll
                                /usr/i686-w64-mingw32/lib/libwinpthread-1.dll)
    set(VL_WINE_ARCH win32)
  else()
    set(_gccdir /usr/lib/gcc/x86_64-w64-mingw32/12-posix)
    list(APPEND VL_RUNTIME_DLLS ${_gccdir}/libstdc++-6.dll ${_gccdir}/libgcc_s_seh-1.dll
                                /usr/x86_64-w64-mingw32/lib/libwinpthread-1.dll)
    set(VL_WINE_ARCH win64)
  endif()
  file(MAKE_DIRECTORY ${VL_BIN_DIR})
  file(COPY ${VL_RUNTIME_DLLS} DESTINATION ${VL_BIN_DIR})
  file(WRITE ${CMAKE_BINARY_DIR}/wine-arch "${VL_WINE_ARCH}\n")

  # A module links its parts' resource scripts as one: the launcher merges their objects
  # (string tables block by block, icon images renumbered) and stops on a resource that two
  # scripts define differently, which the linker would drop without a word.
  find_package(Python3 REQUIRED COMPONENTS Interpreter)
  set_property(GLOBAL PROPERTY RULE_LAUNCH_LINK
    "${Python3_EXECUTABLE} ${CMAKE_SOURCE_DIR}/cmake/rcmerge.py ${CMAKE_RC_COMPILER} --")

  # GoogleTest from Debian's source package, built for the target.
  set(BUILD_GMOCK ON CACHE BOOL "" FORCE)
  set(INSTALL_GTEST OFF CACHE BOOL "" FORCE)
  set(gtest_force_shared_crt ON CACHE BOOL "" FORCE)
  add_subdirectory(/usr/src/googletest ${CMAKE_BINARY_DIR}/googletest EXCLUDE_FROM_ALL)
  set(VL_GTEST_MAIN GTest::gtest_main)
  set(VL_GTEST GTest::gtest)
endmacro()

# VL_SANITIZE=OFF makes a native tree without the sanitizers, for benchmarks that measure
# the libraries themselves (configure it Release, in a folder of its own).
option(VL_SANITIZE "Build the native tree with AddressSanitizer and UBSan" ON)

macro(vl_setup_native_tree)
  add_compile_options(-Wall -Wextra -Wno-unused-parameter)
  if(VL_SANITIZE)
    add_compile_options(-fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
  endif()
  find_package(GTest REQUIRED)
  find_package(benchmark QUIET)
  set(VL_GTEST_MAIN GTest::gtest_main)
  set(VL_GTEST GTest::gtest)
endmacro()

# The sources of one library or program compile a few at a time: each spends most of its
# compile time on the same headers (the platform, the framework, GoogleTest in the tests).
# File-local names stay unique within a library for it.
option(VL_UNITY_BUILD "Compile the sources of each library and program a few at a time" ON)
if(VL_UNITY_BUILD)
  set(CMAKE_UNITY_BUILD ON)
  set(CMAKE_UNITY_BUILD_BATCH_SIZE 8)
endif()

# vl_test(NAME SOURCES src... [LIBS lib...] [NOMAIN] [GUI] [ENGINE_ROOT name CONFIG_ROOT key])
# One test executable per module. CTest runs it whole (under Wine in the cross trees) and
# writes a GoogleTest XML report that tools/test adds up. With ENGINE_ROOT (Windows trees),
# the program starts with the engine folder of the run and the configuration key already
# set, for programs that link a library which reads them when it is loaded.
function(vl_test name)
  cmake_parse_arguments(T "NOMAIN;GUI" "ENGINE_ROOT;CONFIG_ROOT" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${T_SOURCES})
  set_target_properties(${name} PROPERTIES UNITY_BUILD ${VL_UNITY_BUILD} UNITY_BUILD_BATCH_SIZE 6)
  if(VL_UNITY_BUILD)
    # A fixture in a source's anonymous namespace is the source's own: the compiler only sees
    # the source as an included file.
    target_compile_options(${name} PRIVATE -Wno-subobject-linkage)
  endif()
  set_property(GLOBAL APPEND PROPERTY VL_TEST_TARGETS ${name})
  if(T_NOMAIN)
    target_link_libraries(${name} PRIVATE ${T_LIBS} ${VL_GTEST})
  else()
    target_link_libraries(${name} PRIVATE ${T_LIBS} ${VL_GTEST_MAIN})
  endif()
  set(_xml ${CMAKE_BINARY_DIR}/test-results/${name}.xml)
  if(WIN32)
    # The program runs under Wine: hand it the path as a Windows path on drive Z:.
    string(REPLACE "/" "\\" _xml "Z:${_xml}")
  endif()
  if(WIN32 AND T_ENGINE_ROOT)
    add_test(NAME ${name} COMMAND vlenvrun ${T_ENGINE_ROOT} ${T_CONFIG_ROOT} $<TARGET_FILE_NAME:${name}>
             --gtest_output=xml:${_xml})
    add_dependencies(${name} vlenvrun)
  else()
    add_test(NAME ${name} COMMAND ${name} --gtest_output=xml:${_xml})
  endif()
  set_tests_properties(${name} PROPERTIES TIMEOUT 600)
  if(T_GUI)
    # Tests that need the activation and the focus take the desktop in turns: the test
    # executables share one desktop, and a window of one would take the activation from
    # another. Tests without windows still run beside them.
    set_tests_properties(${name} PROPERTIES RESOURCE_LOCK vl_desktop)
  endif()
endfunction()

# Called once every module has added its sources: the library sources a test program
# compiles in as well keep a translation unit of their own, as in their library, so file-local
# names of two library sources never meet in one batch.
function(vl_finish_tests)
  get_property(_targets GLOBAL PROPERTY VL_TEST_TARGETS)
  foreach(t IN LISTS _targets)
    get_target_property(_sources ${t} SOURCES)
    get_target_property(_dir ${t} SOURCE_DIR)
    foreach(src IN LISTS _sources)
      get_filename_component(_path "${src}" ABSOLUTE BASE_DIR "${_dir}")
      if(NOT _path MATCHES "/tests?/|_test\\.cpp$")
        set_source_files_properties(${src} TARGET_DIRECTORY ${t} PROPERTIES SKIP_UNITY_BUILD_INCLUSION ON)
      endif()
    endforeach()
  endforeach()
endfunction()
