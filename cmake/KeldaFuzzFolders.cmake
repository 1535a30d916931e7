# Run by the test suite before a fuzz target's run (cmake -P): makes the
# folder FOUND afresh and, when WRITER is given, the folder SEEDS with the
# seeds that WRITER writes into it.
file(REMOVE_RECURSE ${FOUND})
file(MAKE_DIRECTORY ${FOUND})
if(WRITER)
  file(REMOVE_RECURSE ${SEEDS})
  file(MAKE_DIRECTORY ${SEEDS})
  execute_process(COMMAND ${WRITER} ${SEEDS} RESULT_VARIABLE result)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${WRITER} did not write the seeds: ${result}")
  endif()
endif()
