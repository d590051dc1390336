# Runs the player bot for a fixed time and seed and compares what it printed, and a digest of
# the timeline it wrote, with the figures recorded from an earlier build: engine work that
# claims to change nothing the game can see is held to it.
#   cmake -DZORV=... -DSECONDS=... -DSEED=... -DEXPECTED=... -DDIGEST=... -DWORK=... -P check_replay.cmake
set(timeline "${WORK}/replay_${SEED}.jsonl")
execute_process(
  COMMAND "${ZORV}" play --fresh --seconds ${SECONDS} --seed ${SEED} --timeline "${timeline}"
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err
  RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "zorv exited with ${rc}\n${err}")
endif()
# The wall time a run took is the one figure that may differ.
string(REGEX REPLACE " in [0-9.]+ s of wall time" "" out "${out}")
file(READ "${EXPECTED}" expected)
if(NOT out STREQUAL expected)
  file(WRITE "${WORK}/replay_${SEED}.txt" "${out}")
  message(FATAL_ERROR "the summary differs from ${EXPECTED}; this run's is in ${WORK}/replay_${SEED}.txt\n${out}")
endif()
file(SHA256 "${timeline}" digest)
if(NOT digest STREQUAL DIGEST)
  message(FATAL_ERROR "the timeline digest is ${digest}, recorded ${DIGEST}; the timeline is ${timeline}")
endif()
message(STATUS "same summary and timeline as recorded")
