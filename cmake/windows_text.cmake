# Writes a text file as Windows' editors read UTF-8 best: a byte-order mark, then the lines ended
# by CR LF. The lines are those of INPUT, or those of the manual page MANUAL set as plain text
# of 78 columns by GROFF (in UTF-8, without bold or underlining).
# Usage: cmake (-DINPUT=FILE | -DMANUAL=PAGE -DGROFF=PROGRAM) -DOUTPUT=FILE -P windows_text.cmake
if(DEFINED MANUAL)
  execute_process(COMMAND "${GROFF}" -k -man -Tutf8 -P-cbu -rLL=78n "${MANUAL}"
                  OUTPUT_VARIABLE text RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "${GROFF} could not set ${MANUAL}")
  endif()
else()
  file(READ "${INPUT}" text)
endif()
string(REPLACE "\r\n" "\n" text "${text}")
string(REPLACE "\n" "\r\n" text "${text}")
string(ASCII 239 187 191 mark)
file(WRITE "${OUTPUT}" "${mark}${text}")
