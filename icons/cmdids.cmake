# cmake -DROWS=<cmdrows.h> -DOUT=<cmdids.h> -P cmdids.cmake
# Writes one "#define CMDID_<Name> <id>" per row of the command table, so the
# resource script can name string ids by command name.
file(STRINGS ${ROWS} lines REGEX "^ *CMDROW\\(")
set(text "// Generated from editor/commands/cmdrows.h by icons/cmdids.cmake.\n")
foreach(line IN LISTS lines)
  if(line MATCHES "CMDROW\\(([A-Za-z0-9_]+), *([0-9]+),")
    string(APPEND text "#define CMDID_${CMAKE_MATCH_1} ${CMAKE_MATCH_2}\n")
  endif()
endforeach()
file(WRITE ${OUT}.tmp "${text}")
file(COPY_FILE ${OUT}.tmp ${OUT} ONLY_IF_DIFFERENT)
