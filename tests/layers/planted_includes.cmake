# Plants one include of each forbidden kind in a scratch app folder and checks that the
# layer check refuses each one, and passes a folder with allowed includes only.
# CHECK is app/check_layers.cmake, WORK a scratch folder.
cmake_policy(VERSION 3.25)
set(engine_folders model text store exchange sync engine)
set(refused
  "model/planted.h|#include \"store/data_folder.h\""
  "model/planted.cpp|#include \"dealership/actions.h\""
  "text/planted.cpp|#include \"engine/app_controller.h\""
  "text/planted.h|  #  include \"sync/sync_service.h\""
  "text/planted.cpp|#include <store/secure_store.h>"
  "store/planted.cpp|#include \"engine/app_controller.h\""
  "sync/planted.h|#include \"engine/sync_control.h\""
  "engine/planted.cpp|#include \"shell/app_root.h\""
  "exchange/planted.cpp|#include \"screens/page_host.h\""
  "store/planted.h|#include <QtGui/QColor>"
  "engine/planted.h|#include <QPainter>"
  "dealership/planted.cpp|#include \"ui/theme.h\""
  "shell/planted.cpp|#include \"../shell/app_root.h\""
  "store/planted.cpp|#include \"./data_folder.h\""
  "screens/planted.cpp|#include \"../../app/store/load_store.h\"")
set(allowed
  "store/planted.cpp|#include \"model/record_store.h\""
  "sync/planted.cpp|#include \"store/data_folder.h\""
  "exchange/planted.cpp|#include \"engine/app_controller.h\""
  "dealership/planted.cpp|#include \"engine/app_controller.h\""
  "shell/planted.cpp|#include \"engine/app_controller.h\""
  "text/planted.cpp|#include \"model/secure_store.h\"")

function(run_check case expect_failure)
  string(REPLACE "|" ";" parts "${case}")
  list(GET parts 0 file)
  list(GET parts 1 line)
  file(REMOVE_RECURSE ${WORK})
  foreach(folder ${engine_folders} dealership shell screens ui)
    file(MAKE_DIRECTORY ${WORK}/${folder})
  endforeach()
  file(WRITE ${WORK}/${file} "${line}\n")
  execute_process(COMMAND ${CMAKE_COMMAND} -DAPP_DIR=${WORK} "-DENGINE_FOLDERS=${engine_folders}" -P ${CHECK}
    RESULT_VARIABLE result OUTPUT_QUIET ERROR_VARIABLE error)
  if(expect_failure AND result EQUAL 0)
    message(SEND_ERROR "not refused: ${file}: ${line}")
  elseif(NOT expect_failure AND NOT result EQUAL 0)
    message(SEND_ERROR "refused although allowed: ${file}: ${line}\n${error}")
  elseif(expect_failure AND NOT error MATCHES "app/${file}")
    message(SEND_ERROR "the refusal does not name app/${file}: ${error}")
  endif()
endfunction()

foreach(case ${refused})
  run_check("${case}" TRUE)
endforeach()
foreach(case ${allowed})
  run_check("${case}" FALSE)
endforeach()
file(REMOVE_RECURSE ${WORK})
