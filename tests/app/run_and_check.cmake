# Runs the game executable and checks its exit code and output.
#   cmake -DEXE=... -DARGS="a;b" -DEXPECT_EXIT=0 -DEXPECT_OUTPUT=regex [-DEXPECT_ERROR=regex]
#         [-DREFUSE_ERROR=regex] [-DBAD_ASSETS=DIR [-DASSETS=DIR -DPATCH_FILE=relative/path
#         -DPATCH_FROM=text -DPATCH_TO=text]] [-DFRESH_DATA=DIR] -P run_and_check.cmake
# EXPECT_EXIT "nonzero" accepts any failure. REFUSE_ERROR must not match stderr.
# With BAD_ASSETS, a fresh assets folder is written to DIR and the game is pointed at it through
# ZH_ASSETS_DIR: by default one holding a broken scene "Demo"; with PATCH_FILE, a copy of ASSETS
# in which the first PATCH_FROM of that file is replaced by PATCH_TO. With FRESH_DATA, that data
# folder is emptied first (a first start of the app).
if(FRESH_DATA)
  file(REMOVE_RECURSE "${FRESH_DATA}")
endif()
set(command "${EXE}" ${ARGS})
if(BAD_ASSETS)
  file(REMOVE_RECURSE "${BAD_ASSETS}")
  if(PATCH_FILE)
    file(COPY "${ASSETS}/" DESTINATION "${BAD_ASSETS}")
    file(READ "${BAD_ASSETS}/${PATCH_FILE}" text)
    string(FIND "${text}" "${PATCH_FROM}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${PATCH_FILE} holds no \"${PATCH_FROM}\" to replace")
    endif()
    string(LENGTH "${PATCH_FROM}" length)
    string(SUBSTRING "${text}" 0 ${at} before)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${text}" ${at} -1 after)
    file(WRITE "${BAD_ASSETS}/${PATCH_FILE}" "${before}${PATCH_TO}${after}")
  else()
    file(WRITE "${BAD_ASSETS}/build_list.json" "{\"scenes\": [\"Demo\"]}\n")
    file(WRITE "${BAD_ASSETS}/scenes/Demo.json"
         "{\"objects\": [{\"name\": \"Prop\", \"components\": [{\"type\": \"Spinner\", \"speed\": \"fast\"}]}]}\n")
  endif()
  set(command "${CMAKE_COMMAND}" -E env "ZH_ASSETS_DIR=${BAD_ASSETS}" ${command})
endif()
execute_process(COMMAND ${command} RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 120)
message("exit code: ${code}\nstdout:\n${out}\nstderr:\n${err}")
if(NOT "${code}" STREQUAL "${EXPECT_EXIT}")
  if(NOT (EXPECT_EXIT STREQUAL "nonzero" AND "${code}" MATCHES "^[0-9]+$" AND NOT code EQUAL 0))
    message(FATAL_ERROR "expected exit code ${EXPECT_EXIT}, got ${code}")
  endif()
endif()
if(DEFINED EXPECT_OUTPUT AND NOT out MATCHES "${EXPECT_OUTPUT}")
  message(FATAL_ERROR "stdout does not match: ${EXPECT_OUTPUT}")
endif()
if(DEFINED EXPECT_ERROR AND NOT err MATCHES "${EXPECT_ERROR}")
  message(FATAL_ERROR "stderr does not match: ${EXPECT_ERROR}")
endif()
if(DEFINED REFUSE_ERROR AND err MATCHES "${REFUSE_ERROR}")
  message(FATAL_ERROR "stderr must not match: ${REFUSE_ERROR}")
endif()
if(BAD_ASSETS)
  file(REMOVE_RECURSE "${BAD_ASSETS}")
endif()
