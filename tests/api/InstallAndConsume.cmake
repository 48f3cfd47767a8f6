# Installs the library into a fresh prefix and builds a small C program against it twice, once
# through the CMake package and once through pkg-config, then runs the programs. Also checks that
# the shared library exports the C interface (every header) and nothing else.
#   cmake -DBUILD_DIR=... -DCONSUMER_DIR=... -DWORK_DIR=... -DC_COMPILER=... -DPKG_CONFIG=... -DNM=...
#         -P InstallAndConsume.cmake
cmake_minimum_required(VERSION 3.16)

function(run)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "failed (${rc}): ${ARGN}\n${out}\n${err}")
  endif()
  set(run_output "${out}" PARENT_SCOPE)
endfunction()

set(prefix ${WORK_DIR}/prefix)
file(REMOVE_RECURSE ${WORK_DIR})
run(${CMAKE_COMMAND} --install ${BUILD_DIR} --prefix ${prefix} --component zoravel)

foreach(path include/zoravel.h include/zoravel_robust.h include/zoravel_stream.h
        include/zoravel_plan.h)
  if(NOT EXISTS ${prefix}/${path})
    message(FATAL_ERROR "not installed: ${path}")
  endif()
endforeach()
file(GLOB_RECURSE shared_libs ${prefix}/libzoravel.so.*)
file(GLOB_RECURSE static_libs ${prefix}/libzoravel.a)
file(GLOB_RECURSE pc_files ${prefix}/zoravel.pc)
file(GLOB_RECURSE config_files ${prefix}/zoravelConfig.cmake)
foreach(kind shared_libs static_libs pc_files config_files)
  if(NOT ${kind})
    message(FATAL_ERROR "nothing installed for ${kind}")
  endif()
endforeach()

# Exactly the functions of the headers are exported: no C++ class leaks into the shared library.
set(declared)
foreach(header_name zoravel.h zoravel_robust.h zoravel_stream.h zoravel_plan.h)
  file(READ ${prefix}/include/${header_name} header)
  string(REGEX MATCHALL "ZORAVEL_[A-Za-z]+\\(" names "${header}")
  list(APPEND declared ${names})
endforeach()
string(REPLACE "(" "" declared "${declared}")
list(REMOVE_DUPLICATES declared)
list(SORT declared)
list(GET shared_libs 0 shared_lib)
run(${NM} -D --defined-only --format=posix ${shared_lib})
string(REGEX MATCHALL "(^|\n)[A-Za-z_][A-Za-z0-9_]* [TtDdBbRrVWi]" symbol_lines "${run_output}")
set(exported)
foreach(line IN LISTS symbol_lines)
  string(REGEX REPLACE "^\n?([A-Za-z_][A-Za-z0-9_]*) .*" "\\1" name "${line}")
  list(APPEND exported ${name})
endforeach()
list(SORT exported)
if(NOT exported STREQUAL declared)
  message(FATAL_ERROR "exported symbols differ from the headers:\n exported: ${exported}\n declared: ${declared}")
endif()

# The CMake package, shared and static.
run(${CMAKE_COMMAND} -S ${CONSUMER_DIR} -B ${WORK_DIR}/cmake-build -DCMAKE_PREFIX_PATH=${prefix}
    -DCMAKE_C_COMPILER=${C_COMPILER} -DCMAKE_BUILD_TYPE=Release)
run(${CMAKE_COMMAND} --build ${WORK_DIR}/cmake-build)
foreach(program consumer_shared consumer_static)
  run(${WORK_DIR}/cmake-build/${program})
  message(STATUS "${program}: ${run_output}")
endforeach()

# pkg-config, with the compiler driven by hand as a Makefile would.
list(GET pc_files 0 pc_file)
get_filename_component(pc_dir ${pc_file} DIRECTORY)
run(${CMAKE_COMMAND} -E env PKG_CONFIG_PATH=${pc_dir} ${PKG_CONFIG} --cflags --libs zoravel)
string(STRIP "${run_output}" flags)
separate_arguments(flags UNIX_COMMAND "${flags}")
run(${C_COMPILER} -std=c99 -Wall -Werror ${CONSUMER_DIR}/consumer.c ${flags} -o ${WORK_DIR}/consumer_pc)
get_filename_component(lib_dir ${shared_lib} DIRECTORY)
run(${CMAKE_COMMAND} -E env LD_LIBRARY_PATH=${lib_dir} ${WORK_DIR}/consumer_pc)
message(STATUS "consumer_pc: ${run_output}")
