# Installs the built tree into a scratch prefix and starts the installed game there: it must
# find its scene data beside itself (../share/tessaro/data), not in the source or build tree.
# Run by CTest with -DBUILD_DIR=... -DPREFIX=...
file(REMOVE_RECURSE "${PREFIX}")
execute_process(COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
                OUTPUT_QUIET RESULT_VARIABLE installed)
if(NOT installed EQUAL 0)
  message(FATAL_ERROR "cmake --install failed (${installed})")
endif()
foreach(file bin/tessaro share/tessaro/data/game.json share/applications/tessaro.desktop
             share/icons/hicolor/scalable/apps/tessaro.svg)
  if(NOT EXISTS "${PREFIX}/${file}")
    message(FATAL_ERROR "the install lacks ${file}")
  endif()
endforeach()
execute_process(COMMAND "${PREFIX}/bin/tessaro" --headless --autoplay --frames 120 --seed 3
                        --data-dir "${PREFIX}/player"
                WORKING_DIRECTORY "${PREFIX}" RESULT_VARIABLE ran OUTPUT_VARIABLE out
                ERROR_VARIABLE err)
if(NOT ran EQUAL 0)
  message(FATAL_ERROR "the installed game exited with ${ran}: ${err}")
endif()
file(READ "${PREFIX}/player/tessaro.log" log)
file(REAL_PATH "${PREFIX}/share/tessaro/data" expected)
string(FIND "${log}" "scene data from ${expected}" at)
if(at EQUAL -1)
  message(FATAL_ERROR "the installed game did not read ${expected}; its log:\n${log}")
endif()
file(REMOVE_RECURSE "${PREFIX}")
