# The layer check: every #include "..." of engine2d/ and gridora/ must go to the includer's own
# layer or one below it.
#
#   cmake -DROOT=<source tree> -P tools/check_layers.cmake
#
# Prints one line per include that breaks the order (file, line, both layers) and fails, or prints
# how many includes it checked. A file's layer comes from its path; gridora/app/game_application.*
# is the launch layer. Folders joined by "," share a layer and may include one another.
cmake_minimum_required(VERSION 3.25)

set(ENGINE2D_ORDER "base < time, platform < render, media < action, input, scene < testing")
set(GRIDORA_ORDER
    "util < engines < host < service < server < ui < app < play < menus < promo < launch < testing")

if(NOT ROOT)
  message(FATAL_ERROR "usage: cmake -DROOT=<source tree> -P check_layers.cmake")
endif()

# rank_<tree>_<layer>: the layer's place in its tree's order.
foreach(tree IN ITEMS engine2d gridora)
  string(TOUPPER ${tree} upper)
  string(REPLACE "<" ";" tiers "${${upper}_ORDER}")
  set(rank 0)
  foreach(tier IN LISTS tiers)
    string(REPLACE "," ";" names "${tier}")
    foreach(name IN LISTS names)
      string(STRIP "${name}" name)
      set(rank_${tree}_${name} ${rank})
    endforeach()
    math(EXPR rank "${rank} + 1")
  endforeach()
endforeach()

# Sets <out>_tree and <out>_layer for a path inside the source tree; the layer is empty for a
# folder the orders do not name.
function(layer_of path out)
  set(tree "")
  set(layer "")
  if(path MATCHES "^gridora/app/game_application\\.")
    set(tree gridora)
    set(layer launch)
  elseif(path MATCHES "^(engine2d|gridora)/([^/]+)/")
    set(tree ${CMAKE_MATCH_1})
    if(DEFINED rank_${CMAKE_MATCH_1}_${CMAKE_MATCH_2})
      set(layer ${CMAKE_MATCH_2})
    endif()
  elseif(path MATCHES "^(engine2d|gridora)/")
    set(tree ${CMAKE_MATCH_1})
  endif()
  set(${out}_tree ${tree} PARENT_SCOPE)
  set(${out}_layer ${layer} PARENT_SCOPE)
endfunction()

# Sets <out> to why `from` (a file) may not include `to` (a header), or to nothing.
function(violation from to out)
  layer_of("${from}" f)
  layer_of("${to}" t)
  set(why "")
  if(NOT t_tree)
    # Not a header of the checked trees (a system or third-party one).
  elseif(NOT f_layer)
    set(why "${from} is in no layer of the order")
  elseif(NOT t_layer)
    set(why "${to} is in no layer of the order")
  elseif(f_tree STREQUAL "engine2d" AND t_tree STREQUAL "gridora")
    set(why "engine2d ${f_layer} includes gridora ${t_layer}: engine2d never includes gridora")
  elseif(f_tree STREQUAL "gridora" AND f_layer MATCHES "^(util|engines)$"
         AND t_tree STREQUAL "engine2d")
    set(why "gridora ${f_layer} includes engine2d ${t_layer}: util and engines use the standard library only")
  elseif(t_tree STREQUAL "engine2d" AND t_layer STREQUAL "testing"
         AND NOT f_layer STREQUAL "testing")
    set(why "${f_tree} ${f_layer} includes engine2d testing, which only tests use")
  elseif(f_tree STREQUAL t_tree AND rank_${t_tree}_${t_layer} GREATER rank_${f_tree}_${f_layer})
    string(TOUPPER ${f_tree} upper)
    set(why "${f_tree} ${f_layer} includes ${t_layer}, a higher layer (${${upper}_ORDER})")
  endif()
  set(${out} "${why}" PARENT_SCOPE)
endfunction()

file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${ROOT}"
     "${ROOT}/engine2d/*.h" "${ROOT}/engine2d/*.cpp" "${ROOT}/gridora/*.h" "${ROOT}/gridora/*.cpp")
list(SORT files)
set(checked 0)
set(broken 0)
foreach(file IN LISTS files)
  file(READ "${ROOT}/${file}" content)
  string(REGEX MATCHALL "(^|\n)[ \t]*#[ \t]*include[ \t]*\"[^\"\n]*\"" includes "${content}")
  foreach(line IN LISTS includes)
    string(REGEX REPLACE ".*\"([^\"]*)\"$" "\\1" header "${line}")
    math(EXPR checked "${checked} + 1")
    violation("${file}" "${header}" why)
    if(why)
      # The line number is needed only here, for the message.
      string(FIND "${content}" "${line}" offset)
      string(SUBSTRING "${content}" 0 ${offset} before)
      string(REGEX MATCHALL "\n" newlines "${before}\n")
      list(LENGTH newlines number)
      if(line MATCHES "^\n")
        math(EXPR number "${number} + 1")
      endif()
      message("${file}:${number}: includes \"${header}\": ${why}")
      math(EXPR broken "${broken} + 1")
    endif()
  endforeach()
endforeach()

if(broken GREATER 0)
  message(FATAL_ERROR "${broken} of ${checked} includes break the layer order")
endif()
message("layers: ${checked} includes in ${ROOT}, all in order")
