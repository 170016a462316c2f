# cmake -DSOURCE_DIR=<tree> -P CheckLayers.cmake
# Fails when a file includes a header from a layer above its own or beside it.
# Each folder may include itself and the folders listed before it:
#   util < collection < typeset < settings < publish, distribute, vcs < session < ui < app
set(rank_util 0)
set(rank_collection 1)
set(rank_typeset 2)
set(rank_settings 3)
set(rank_publish 4)
set(rank_distribute 4)
set(rank_vcs 4)
set(rank_session 5)
set(rank_ui 6)
set(rank_app 7)
set(layers util collection typeset settings publish distribute vcs session ui app)

if(NOT SOURCE_DIR)
  message(FATAL_ERROR "SOURCE_DIR is not set")
endif()

set(violations "")
foreach(layer ${layers})
  file(GLOB files ${SOURCE_DIR}/${layer}/*.h ${SOURCE_DIR}/${layer}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} includes REGEX "^[ \t]*#[ \t]*include[ \t]*\"[a-z]+/")
    foreach(line ${includes})
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([a-z]+)/.*" "\\1" used "${line}")
      if(NOT DEFINED rank_${used} OR used STREQUAL layer)
        continue()
      endif()
      if(NOT rank_${used} LESS rank_${layer})
        file(RELATIVE_PATH rel ${SOURCE_DIR} ${file})
        string(STRIP "${line}" line)
        string(APPEND violations "\n  ${rel}: ${line}")
      endif()
    endforeach()
  endforeach()
endforeach()

if(violations)
  message(FATAL_ERROR "Includes against the layers (util < collection < typeset < settings "
                      "< publish, distribute, vcs < session < ui < app):${violations}")
endif()
