# Runs the fuzzer on a scratch copy of the starting corpus, so the committed corpus stays as it is.
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/corpus" "${WORK}/artifacts")
file(GLOB startingInputs "${CORPUS}/*")
file(COPY ${startingInputs} DESTINATION "${WORK}/corpus")
execute_process(
    COMMAND "${FUZZER}" -runs=${RUNS} -max_len=262144 -timeout=10 -rss_limit_mb=2048
            -artifact_prefix=${WORK}/artifacts/ "${WORK}/corpus"
    RESULT_VARIABLE result)
if(NOT result EQUAL 0)
    message(FATAL_ERROR "state_fuzzer failed (${result}); see ${WORK}/artifacts")
endif()
