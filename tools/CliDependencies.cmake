# Finds the libraries the zoravel command-line program is built on. Sets ZORAVEL_CLI_DEPS_FOUND and,
# when something is missing, ZORAVEL_CLI_MISSING (the Debian packages to install). Included by the
# program's own folder and by its tests, so both agree on whether the program exists.
find_package(PkgConfig QUIET)
find_package(CLI11 CONFIG QUIET)
set(ZORAVEL_CLI_MISSING "")
# Each library as prefix, pkg-config module and the Debian package that provides it.
set(cli_libraries
  SNDFILE sndfile libsndfile1-dev
  SOXR soxr libsoxr-dev
  PORTAUDIO portaudio-2.0 portaudio19-dev
  CAIRO cairo libcairo2-dev
  FFTW fftw3f libfftw3-dev)
while(cli_libraries)
  list(POP_FRONT cli_libraries prefix module package)
  if(PkgConfig_FOUND)
    pkg_check_modules(ZORAVEL_${prefix} QUIET IMPORTED_TARGET ${module})
  endif()
  if(NOT ZORAVEL_${prefix}_FOUND)
    list(APPEND ZORAVEL_CLI_MISSING ${package})
  endif()
endwhile()
if(NOT PkgConfig_FOUND)
  list(APPEND ZORAVEL_CLI_MISSING pkg-config)
endif()
if(NOT CLI11_FOUND)
  list(APPEND ZORAVEL_CLI_MISSING libcli11-dev)
endif()
list(REMOVE_DUPLICATES ZORAVEL_CLI_MISSING)
if(ZORAVEL_CLI_MISSING)
  set(ZORAVEL_CLI_DEPS_FOUND FALSE)
else()
  set(ZORAVEL_CLI_DEPS_FOUND TRUE)
endif()
