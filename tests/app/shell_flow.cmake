# End-to-end runs of the app shell: the real executable, headless, over a fresh data folder.
#   cmake -DEXE=<zombie-horde> -DDATA=<folder> -DSCENARIO=<consent|play_time|levels> -P shell_flow.cmake
#
# consent    first start: the popup shows, the loader waits at 50 % until the bot's press, then goes
#            on; the stored consent survives; a second start over the same data shows no popup.
# play_time  more than 60 s of play after consent logs "firstTimeMinutes" with minute 1 once; a
#            restart keeps the consent and the minutes records and sends nothing again.
# levels     an autoplay run without --frames wins every level of the build, wraps to the first and
#            quits by itself, printing the summary.
#
# The clock is pointed at the loopback address so that no run reaches the network.

if(NOT EXE OR NOT DATA OR NOT SCENARIO)
  message(FATAL_ERROR "EXE, DATA and SCENARIO are required")
endif()
file(REMOVE_RECURSE "${DATA}")

# Runs the game with `ARGN` (and the data folder), leaving stdout and stderr in <prefix>_OUT and
# <prefix>_ERR; fails unless it exits with 0. The loader's progress lines the checks follow are on
# the log's debug channel, hence --verbose.
function(run_game prefix)
  execute_process(COMMAND "${EXE}" --headless --verbose --data-dir "${DATA}" --ntp-server 127.0.0.1 ${ARGN}
                  RESULT_VARIABLE code OUTPUT_VARIABLE out ERROR_VARIABLE err TIMEOUT 300)
  message("== ${prefix}: zombie-horde ${ARGN}\nexit code: ${code}\nstdout:\n${out}\nstderr:\n${err}")
  if(NOT code STREQUAL "0")
    message(FATAL_ERROR "${prefix}: expected exit code 0, got ${code}")
  endif()
  set(${prefix}_OUT "${out}" PARENT_SCOPE)
  set(${prefix}_ERR "${err}" PARENT_SCOPE)
endfunction()

# Fails unless every literal of ARGN occurs in `text`, in that order.
function(expect_in_order what text)
  set(rest "${text}")
  foreach(expected IN LISTS ARGN)
    string(FIND "${rest}" "${expected}" at)
    if(at EQUAL -1)
      message(FATAL_ERROR "${what}: \"${expected}\" missing (or out of order)")
    endif()
    string(LENGTH "${expected}" length)
    math(EXPR at "${at} + ${length}")
    string(SUBSTRING "${rest}" ${at} -1 rest)
  endforeach()
endfunction()

function(expect_absent what text literal)
  string(FIND "${text}" "${literal}" at)
  if(NOT at EQUAL -1)
    message(FATAL_ERROR "${what}: \"${literal}\" must not appear")
  endif()
endfunction()

# Fails unless `regex` matches exactly `count` times in `text`.
function(expect_count what text regex count)
  string(REGEX MATCHALL "${regex}" matches "${text}")
  list(LENGTH matches found)
  if(NOT found EQUAL count)
    message(FATAL_ERROR "${what}: expected ${count} match(es) of ${regex}, found ${found}")
  endif()
endfunction()

set(progress "MainLoader: Loading 10%" "MainLoader: Loading 50%" "MainLoader: Loading 60%"
             "MainLoader: Loading 80%" "MainLoader: Loading 100%")
set(consent_record "UserConsent: version 1, data \"{\\\"GdprAccepted\\\":1,\\\"AgeRestrictedAccepted\\\":1}\"")

if(SCENARIO STREQUAL "consent")
  # 5 s: the loader's 1 s, the bot's half-second reaction, two pauses of at most 1.5 s.
  run_game(first --autoplay --frames 300)
  expect_in_order("first start" "${first_ERR}"
                  "MainLoader: Loading 10%" "MainLoader: Loading 50%" "MainLoader: Waiting for consent"
                  "Autoplay: consent popup shown" "Autoplay: pressing the consent button"
                  "MainLoader: Loading 60%" "MainLoader: Loading 80%" "MainLoader: Loading 100%"
                  "LevelController: Need to kill")
  expect_count("first start" "${first_ERR}" "Waiting for consent" 1)
  expect_in_order("first start" "${first_OUT}" "consent pressed")

  execute_process(COMMAND "${EXE}" save dump --data-dir "${DATA}" RESULT_VARIABLE code OUTPUT_VARIABLE dump
                  ERROR_VARIABLE err)
  message("== save dump\n${dump}${err}")
  if(NOT code STREQUAL "0")
    message(FATAL_ERROR "save dump failed with ${code}")
  endif()
  expect_in_order("stored consent" "${dump}" "${consent_record}")

  run_game(second --autoplay --frames 300)
  expect_in_order("second start" "${second_ERR}" ${progress} "LevelController: Need to kill")
  expect_absent("second start" "${second_ERR}" "Waiting for consent")
  expect_absent("second start" "${second_ERR}" "consent popup shown")
  expect_in_order("second start" "${second_OUT}" "consent not asked")

elseif(SCENARIO STREQUAL "play_time")
  # 4,000 frames of 1/60 s: about 66 s of play, more than a minute after the consent press.
  run_game(long --autoplay --frames 4000)
  set(events_file "${DATA}/analytics_events.jsonl")
  if(NOT EXISTS "${events_file}")
    message(FATAL_ERROR "no analytics events were written to ${events_file}")
  endif()
  file(READ "${events_file}" events)
  message("== analytics events\n${events}")
  expect_count("events" "${events}" "\"name\":\"firstTimeMinutes\",\"parameters\":{\"minute\":1}" 1)
  expect_count("events" "${events}" "firstTimeMinutes" 1)

  # A restart over the same data: the records survive, nothing is asked or sent again.
  run_game(restart --autoplay --frames 300)
  expect_absent("restart" "${restart_ERR}" "Waiting for consent")
  file(READ "${events_file}" events)
  expect_count("events after the restart" "${events}" "firstTimeMinutes" 1)
  execute_process(COMMAND "${EXE}" save dump --data-dir "${DATA}" RESULT_VARIABLE code OUTPUT_VARIABLE dump
                  ERROR_VARIABLE err)
  message("== save dump\n${dump}${err}")
  if(NOT code STREQUAL "0")
    message(FATAL_ERROR "save dump failed with ${code}")
  endif()
  expect_in_order("stored records" "${dump}" "${consent_record}")
  if(NOT dump MATCHES "Minutes: version 1, data \"{\\\\\"time\\\\\":(6[0-9]|[7-9][0-9])\\.[0-9]+,\\\\\"lastMinuteSent\\\\\":1}\"")
    message(FATAL_ERROR "the minutes record should hold more than 60 s and minute 1 sent")
  endif()

elseif(SCENARIO STREQUAL "levels")
  run_game(autoplay --autoplay)
  expect_in_order("levels" "${autoplay_ERR}" "Autoplay: pressing the consent button"
                  "Autoplay: won level 1 " "Autoplay: won level 2 "
                  "LevelController: Finished last level, loading first level" "Autoplay: goal reached")
  expect_count("levels" "${autoplay_ERR}" "LevelController: Finished last level, loading first level" 1)
  if(NOT autoplay_OUT MATCHES "autoplay: won ([2-9]|[1-9][0-9]+) levels, lost [0-9]+, consent pressed, goal reached")
    message(FATAL_ERROR "the summary should report at least two levels won and the goal reached")
  endif()
  if(NOT autoplay_OUT MATCHES "headless run: [0-9]+ frames")
    message(FATAL_ERROR "the run summary is missing")
  endif()
else()
  message(FATAL_ERROR "unknown SCENARIO ${SCENARIO}")
endif()
file(REMOVE_RECURSE "${DATA}")
