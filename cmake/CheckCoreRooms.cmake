# Fails when a room of core/ includes a header of a room above it. The link
# dependencies of the CMake targets keep symbols apart; this keeps the headers
# apart too, so a room never compiles against a neighbour it must not know.
#   settings: nothing of core/ but itself
#   text:     settings
#   prefs:    settings, text's font mapping
#   pipeline: settings, text
set(allowed_settings "settings")
set(allowed_text "settings;text")
set(allowed_prefs "settings;prefs;text/font_mapping.h")
set(allowed_pipeline "settings;text;pipeline")

set(failures "")
foreach(room settings text prefs pipeline)
  file(GLOB files ${SOURCE_DIR}/core/${room}/*.h ${SOURCE_DIR}/core/${room}/*.cpp)
  foreach(file ${files})
    file(STRINGS ${file} lines REGEX "^#include \"core/")
    foreach(line ${lines})
      string(REGEX REPLACE "^#include \"core/([^\"]*)\".*" "\\1" included "${line}")
      set(ok FALSE)
      foreach(prefix ${allowed_${room}})
        string(FIND "${included}" "${prefix}" at)
        if(at EQUAL 0)
          set(ok TRUE)
        endif()
      endforeach()
      if(NOT ok)
        list(APPEND failures "${file}: core/${included}")
      endif()
    endforeach()
  endforeach()
endforeach()
if(failures)
  list(JOIN failures "\n" text)
  message(FATAL_ERROR "An include crosses the rooms of core/:\n${text}")
endif()
