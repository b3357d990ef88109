# Builds the template database afresh: every database test starts from a copy of it.
file(REMOVE "${DB}")
execute_process(COMMAND "${CLI}" db create "${DB}" RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
    message(FATAL_ERROR "quenvar-cli db create failed (${rc})")
endif()
