# Runs vireloup-cli once and checks what it did. Called by CTest as
#   cmake -DCLI=... -DWORKDIR=... -DARGS=a;b;c -DEXPECT_STATUS=n
#         [-DEXPECT_STDOUT=golden-file] [-DEXPECT_STDERR=regex]
#         [-DSESSION=file -DEXPECT_SESSION=golden-file] [-DEMULATOR=wine64]
#         -P analyze_run.cmake
# ARGS uses '|' between arguments (CTest passes ';' poorly).
string(REPLACE "|" ";" arguments "${ARGS}")
if(SESSION)
  file(REMOVE "${SESSION}")
endif()
execute_process(
  COMMAND ${EMULATOR} "${CLI}" ${arguments}
  WORKING_DIRECTORY "${WORKDIR}"
  RESULT_VARIABLE status
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)

if(NOT status STREQUAL EXPECT_STATUS)
  message(FATAL_ERROR "exit status ${status}, expected ${EXPECT_STATUS}\nstdout:\n${out}\nstderr:\n${err}")
endif()
if(EXPECT_STDOUT)
  file(READ "${EXPECT_STDOUT}" golden)
  if(NOT out STREQUAL golden)
    message(FATAL_ERROR "standard output differs from ${EXPECT_STDOUT}:\n${out}")
  endif()
endif()
if(DEFINED EXPECT_STDERR)
  if(EXPECT_STDERR STREQUAL "")
    if(NOT err STREQUAL "")
      message(FATAL_ERROR "unexpected standard error:\n${err}")
    endif()
  elseif(NOT err MATCHES "${EXPECT_STDERR}")
    message(FATAL_ERROR "standard error does not match '${EXPECT_STDERR}':\n${err}")
  endif()
endif()
if(EXPECT_SESSION)
  file(READ "${SESSION}" written)
  file(READ "${EXPECT_SESSION}" golden)
  # The time stamp is the clock's; only its form is checked.
  string(REGEX REPLACE "\"timestamp\": \"[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]T[0-9][0-9]:[0-9][0-9]:[0-9][0-9](\\.[0-9][0-9][0-9][0-9][0-9][0-9])?\""
                       "\"timestamp\": \"TIME\"" written "${written}")
  # Paths are stored absolute: the folder the command ran in is named so.
  string(REPLACE "\"${WORKDIR}/" "\"WORKDIR/" written "${written}")
  if(NOT written STREQUAL golden)
    message(FATAL_ERROR "session differs from ${EXPECT_SESSION}:\n${written}")
  endif()
endif()
