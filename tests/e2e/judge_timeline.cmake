# Plays half an hour from a fresh install on a world and judges the timeline with the shared
# timeline judge: every earned rewarded ad paid once, no reward without a payer, no full-screen
# ad refused or opened over another.
#   cmake -DZORV=... -DJUDGE=... -DFILTER=... -DWORK=... -DNAME=... [-DWORLD=...] -P judge_timeline.cmake
if(NOT EXISTS "${JUDGE}")
  message(FATAL_ERROR "the timeline judge is missing: expected ${JUDGE} (the shared folder beside the repo)")
endif()
set(timeline "${WORK}/judged_${NAME}.jsonl")
set(args play --fresh --seconds 1800 --timeline "${timeline}")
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
