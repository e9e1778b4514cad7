# Fails when a file of one layer (or program) includes a header of a layer it may not use,
# reaches another folder by a relative path, or, in a Qt-free layer, includes a Qt header.
# Run by the build before the layer's sources are compiled (src/CMakeLists.txt,
# regdisc_include_check).
#   -DLAYER=<folder> -DUSES=<folder;folder…> -DLAYERS=<every layer and program folder>
#   -DQT_FREE=ON|OFF -DSOURCE_DIR=<src> -DSTAMP=<file>
cmake_minimum_required(VERSION 3.25)
file(GLOB files "${SOURCE_DIR}/${LAYER}/*.h" "${SOURCE_DIR}/${LAYER}/*.cpp")
set(allowed ${LAYER} ${USES})
set(problems "")
foreach(file IN LISTS files)
  file(STRINGS "${file}" includes REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"]")
  foreach(line IN LISTS includes)
    # "engine/x.h" and <engine/x.h> alike; <sys/stat.h> names no layer of ours.
    if(line MATCHES "#[ \t]*include[ \t]*[<\"]([A-Za-z0-9_]+)/" AND CMAKE_MATCH_1 IN_LIST LAYERS)
      if(NOT CMAKE_MATCH_1 IN_LIST allowed)
        string(APPEND problems "  ${file}: ${line}  (${LAYER} may use: ${USES})\n")
      endif()
    elseif(line MATCHES "#[ \t]*include[ \t]*[<\"]\\.\\.?/")
      string(APPEND problems "  ${file}: ${line}  (a header of another folder is named by its layer)\n")
    elseif(QT_FREE AND line MATCHES "#[ \t]*include[ \t]*<(Q|q[a-z0-9_]*\\.h>)")
      string(APPEND problems "  ${file}: ${line}  (${LAYER} is Qt-free)\n")
    endif()
  endforeach()
endforeach()
if(problems)
  message(FATAL_ERROR "layer ${LAYER} reaches beyond what it may use:\n${problems}")
endif()
file(TOUCH "${STAMP}")
