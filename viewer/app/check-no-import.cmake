# Checks that a built program does not import a DLL (objdump -p): the viewer binds the fax
# utility library at run time only. Run as:
# cmake -DOBJDUMP=... -DFILE=... -DDLL=VLUTIL32.dll -P check-no-import.cmake
execute_process(COMMAND ${OBJDUMP} -p ${FILE} OUTPUT_VARIABLE dump RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "objdump failed on ${FILE}")
endif()
string(TOLOWER "${dump}" dump)
string(TOLOWER "${DLL}" dll)
if(dump MATCHES "dll name: ${dll}")
  message(FATAL_ERROR "${FILE} imports ${DLL}")
endif()
