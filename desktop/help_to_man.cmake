# A manual page from a program's --help text: cmake -DPROGRAM=... -DNAME=...
# -DSUMMARY=... -DOUT=... -P help_to_man.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed")
endif()
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "\n\\." "\n\\\\&." help "${help}")
string(TOUPPER "${NAME}" title)
file(WRITE ${OUT} ".TH ${title} 1\n.SH NAME\n${NAME} \\- ${SUMMARY}\n.SH SYNOPSIS\n.nf\n${help}.fi\n"
     ".SH SEE ALSO\nThe documentation of tovrel: docs/ in its sources.\n")
