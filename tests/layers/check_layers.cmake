# Checks the include lines of the engine layer and the game against the build's layers:
#
#   - a platform module includes headers of its own folder and of the modules it links (and
#     what those pass on PUBLIC) only, and a third-party header only of a library it links;
#   - no platform module but a front end includes a front end;
#   - a game folder includes no third-party engine library (Box2D, SQLite, JSON, SDL, OpenGL,
#     Dear ImGui) and no front end;
#   - the game folders' includes of each other run one way: no cycle between them (a cycle
#     makes two subsystems one that can only be read, built and tested together).
#
#   cmake -DROOT=<tree> -DLAYERS=<build>/layers.cmake -P check_layers.cmake
#
# LAYERS is written by the build (tests/CMakeLists.txt): RC_LAYER_MODULES, and for each module
# RC_LAYER_<m>_FOLDER, RC_LAYER_<m>_MODULES, RC_LAYER_<m>_LIBRARIES; RC_LAYER_GAME_FOLDERS.
# Every violation is one line "FILE:LINE: what is wrong"; any makes the exit code non-zero.

cmake_minimum_required(VERSION 3.25)
include(${LAYERS})

# Third-party headers by the library target that provides them.
set(header_box2d "^box2d/")
set(header_sqlite "^sqlite3")
set(header_json "^rapidjson/")
# No longer what the engine is built on, but a JSON library all the same: not for the game.
set(header_nlohmann "^nlohmann/")
set(header_sdl "^SDL")
set(header_gl "^(GL|GLES[0-9]*|EGL)/")
set(header_imgui "^imgui")
set(library_box2d box2d::box2d)
set(library_sqlite SQLite::SQLite3)
set(library_json RapidJSON::RapidJSON)
set(library_nlohmann nlohmann_json::nlohmann_json)
set(library_sdl SDL2::SDL2)
set(library_gl OpenGL::GL)
set(library_imgui imgui)
set(third_party box2d sqlite json nlohmann sdl gl imgui)

set(violations 0)
macro(violation where what)
  message("${where}: ${what}")
  math(EXPR violations "${violations} + 1")
endmacro()

# The module whose folder holds `rel` (the longest folder that is a prefix), or "".
function(module_of rel out)
  set(best "")
  set(best_length 0)
  foreach(m ${RC_LAYER_MODULES})
    set(folder "${RC_LAYER_${m}_FOLDER}/")
    string(LENGTH "${folder}" length)
    string(FIND "${rel}" "${folder}" at)
    if(at EQUAL 0 AND length GREATER best_length)
      set(best ${m})
      set(best_length ${length})
    endif()
  endforeach()
  set(${out} "${best}" PARENT_SCOPE)
endfunction()

# Include lines of `file` as a list of "LINE|HEADER".
function(includes_of file out)
  file(STRINGS ${file} lines)
  set(found)
  set(number 0)
  foreach(line IN LISTS lines)
    math(EXPR number "${number} + 1")
    if(line MATCHES "^[ \t]*#[ \t]*include[ \t]*[<\"]([^>\"]+)[>\"]")
      list(APPEND found "${number}|${CMAKE_MATCH_1}")
    endif()
  endforeach()
  set(${out} "${found}" PARENT_SCOPE)
endfunction()

function(third_party_of header out)
  set(which "")
  foreach(t ${third_party})
    if(header MATCHES "${header_${t}}")
      set(which ${t})
    endif()
  endforeach()
  set(${out} "${which}" PARENT_SCOPE)
endfunction()

# The engine layer.
file(GLOB_RECURSE platform_files RELATIVE ${ROOT} ${ROOT}/platform/*.h ${ROOT}/platform/*.cpp)
list(SORT platform_files)
foreach(rel ${platform_files})
  module_of("${rel}" module)
  if(module STREQUAL "")
    violation("${rel}:1" "is in no module of the build; give its folder a target")
    continue()
  endif()
  set(may_include ${module} ${RC_LAYER_${module}_MODULES})
  includes_of(${ROOT}/${rel} includes)
  foreach(entry ${includes})
    string(REPLACE "|" ";" parts "${entry}")
    list(GET parts 0 number)
    list(GET parts 1 header)
    if(header MATCHES "^platform/")
      module_of("${header}" target)
      if(target STREQUAL "")
        violation("${rel}:${number}" "includes ${header}, which is in no module")
      elseif(target MATCHES "^frontend" AND NOT module MATCHES "^frontend")
        violation("${rel}:${number}"
                  "includes the front end (${header}); a front end looks subsystems up, never the reverse")
      elseif(NOT target IN_LIST may_include)
        violation("${rel}:${number}"
                  "includes ${header} of module ${target}, which ${module} does not link; link it or move the code")
      endif()
    else()
      third_party_of("${header}" lib)
      if(NOT lib STREQUAL "" AND NOT library_${lib} IN_LIST RC_LAYER_${module}_LIBRARIES)
        violation("${rel}:${number}"
                  "includes ${header}, but ${module} does not link ${library_${lib}}")
      endif()
    endif()
  endforeach()
endforeach()

# The game's folders.
foreach(folder ${RC_LAYER_GAME_FOLDERS})
  file(GLOB_RECURSE game_files RELATIVE ${ROOT} ${ROOT}/${folder}/*.h ${ROOT}/${folder}/*.cpp)
  list(SORT game_files)
  foreach(rel ${game_files})
    includes_of(${ROOT}/${rel} includes)
    foreach(entry ${includes})
      string(REPLACE "|" ";" parts "${entry}")
      list(GET parts 0 number)
      list(GET parts 1 header)
      third_party_of("${header}" lib)
      if(NOT lib STREQUAL "")
        violation("${rel}:${number}"
                  "includes ${header}; the game uses the engine's headers, never what the engine is built on")
      elseif(header MATCHES "^platform/")
        module_of("${header}" target)
        if(target MATCHES "^frontend")
          violation("${rel}:${number}"
                    "includes the front end (${header}); game components run under every front end")
        endif()
      elseif(header MATCHES "^([^/]+)/" AND NOT CMAKE_MATCH_1 STREQUAL folder
             AND CMAKE_MATCH_1 IN_LIST RC_LAYER_GAME_FOLDERS)
        # An arrow between game folders, with the includes that make it.
        list(APPEND game_arrow_${folder}_${CMAKE_MATCH_1} "${rel}:${number} includes ${header}")
      endif()
    endforeach()
  endforeach()
endforeach()

# Each cycle between game folders once: from its alphabetically first folder, through later
# folders only. Found cycles go to the global property game_cycles as "a;b;...;a" joined by
# "|".
function(find_game_cycles start path)
  list(GET path -1 here)
  foreach(next ${RC_LAYER_GAME_FOLDERS})
    if(NOT DEFINED game_arrow_${here}_${next})
      continue()
    endif()
    if(next STREQUAL start)
      set(cycle ${path} ${start})
      string(REPLACE ";" "|" cycle "${cycle}")
      set_property(GLOBAL APPEND PROPERTY game_cycles "${cycle}")
    elseif(next STRGREATER start AND NOT next IN_LIST path)
      find_game_cycles(${start} "${path};${next}")
    endif()
  endforeach()
endfunction()

set(game_folders_sorted ${RC_LAYER_GAME_FOLDERS})
list(SORT game_folders_sorted)
set(RC_LAYER_GAME_FOLDERS ${game_folders_sorted})
foreach(folder ${RC_LAYER_GAME_FOLDERS})
  find_game_cycles(${folder} ${folder})
endforeach()
get_property(game_cycles GLOBAL PROPERTY game_cycles)
foreach(cycle ${game_cycles})
  string(REPLACE "|" ";" cycle "${cycle}")
  string(REPLACE ";" " -> " shown "${cycle}")
  # Every include that makes an arrow of the cycle: breaking any arrow breaks it.
  set(arrows "")
  set(first "")
  list(LENGTH cycle length)
  math(EXPR last "${length} - 2")
  foreach(i RANGE ${last})
    math(EXPR j "${i} + 1")
    list(GET cycle ${i} from)
    list(GET cycle ${j} to)
    list(JOIN game_arrow_${from}_${to} ", " made)
    string(APPEND arrows "; ${from} -> ${to}: ${made}")
    if(first STREQUAL "")
      list(GET game_arrow_${from}_${to} 0 first)
      string(REGEX REPLACE " includes .*" "" first "${first}")
    endif()
  endforeach()
  violation("${first}"
            "the game folders ${shown} include each other in a cycle${arrows}; make them run one way")
endforeach()

if(violations GREATER 0)
  message(FATAL_ERROR "${violations} include(s) break the layers")
endif()
