# Fails when a library includes a header of a library above it. The libraries are stacked
#   common < archiver < engine < store < messages < cli, screens < mail < app
# and each may include its own headers and those of the libraries below it; cli and screens
# stand side by side and include none of each other's. All of src/ shares one include root, so
# the compiler alone would let common include screens: this check is what stops it.
#
#   cmake -DSOURCE_DIR=<folder holding the libraries> [-DSTAMP=<file>] -P CheckLayers.cmake
#
# Every wrong include is reported with its file before the check fails; STAMP is touched
# when there is none, so that the build runs the check again only after a source changes.

cmake_minimum_required(VERSION 3.16)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "CheckLayers.cmake: SOURCE_DIR is not set")
endif()

set(layers common archiver engine store messages cli screens mail app)
set(rank_common 0)
set(rank_archiver 1)
set(rank_engine 2)
set(rank_store 3)
set(rank_messages 4)
set(rank_cli 5)
set(rank_screens 5)
set(rank_mail 6)
set(rank_app 7)

set(wrong 0)
file(GLOB_RECURSE sources RELATIVE ${SOURCE_DIR} ${SOURCE_DIR}/*.h ${SOURCE_DIR}/*.cpp)
list(SORT sources)
foreach(source IN LISTS sources)
  string(REGEX MATCH "^[^/]+" layer "${source}")
  if(NOT layer IN_LIST layers)
    continue()
  endif()
  file(STRINGS ${SOURCE_DIR}/${source} lines REGEX "^[ \t]*#[ \t]*include")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "^[ \t]*#[ \t]*include[ \t]*[\"<]([^/\">]+)/")
      continue()
    endif()
    set(included ${CMAKE_MATCH_1})
    if(NOT included IN_LIST layers OR included STREQUAL layer)
      continue()
    endif()
    if(NOT rank_${included} LESS rank_${layer})
      # Plain message(): one unwrapped line per include, for people and for tests alike.
      message("${source}: ${layer} includes ${included}, which is not below it: ${line}")
      math(EXPR wrong "${wrong} + 1")
    endif()
  endforeach()
endforeach()

if(wrong GREATER 0)
  message(FATAL_ERROR "${wrong} include(s) reach a library that is not below the includer")
endif()
if(STAMP)
  file(TOUCH ${STAMP})
endif()
