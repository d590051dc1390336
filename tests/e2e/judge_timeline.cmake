# Plays half an hour of autoplay from a fresh install on a world with the game's own invariants
# on (the run fails at the first promise broken), then judges the timeline with the shared
# timeline judge where the shared folder is there: every earned rewarded ad paid once, no reward
# without a payer, no full-screen ad refused or opened over another.
#   cmake -DZORV=... -DJUDGE=... -DFILTER=... -DWORK=... -DNAME=... [-DWORLD=...] -P judge_timeline.cmake
set(timeline "${WORK}/judged_${NAME}.jsonl")
set(script "${WORK}/judged_${NAME}.scn")
file(WRITE "${script}" "invariants on\nautoplay on\nwait 1800\n")
set(args play --fresh --script "${script}" --timeline "${timeline}")
if(WORLD)
  list(APPEND args --world "${WORLD}")
endif()
execute_process(COMMAND "${ZORV}" ${args} OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zorv exited with ${rc}\n${err}")
endif()
if(out MATCHES "Exception: " OR err MATCHES "Exception: ")
  message(FATAL_ERROR "the run logged an exception\n${out}${err}")
endif()
if(NOT EXISTS "${JUDGE}")
  message(STATUS "the game's invariants held; the shared timeline judge is not beside the repo (${JUDGE}), so it was not run")
  return()
endif()
# The judge takes every promotion close as a payer; only the rewarded ones are.
execute_process(COMMAND python3 "${FILTER}" "${timeline}" "${timeline}.rewarded" RESULT_VARIABLE rc ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "could not read the timeline ${timeline}\n${err}")
endif()
execute_process(COMMAND python3 "${JUDGE}" "${timeline}.rewarded" OUTPUT_VARIABLE verdict RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "the timeline ${timeline} breaks the reward or full-screen invariants:\n${verdict}")
endif()
message(STATUS "${out}")
