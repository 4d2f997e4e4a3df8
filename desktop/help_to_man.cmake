# A manual page from a program's --help text, whose first line is
# "NAME - summary": cmake -DPROGRAM=... -DNAME=... -DOUT=... -P help_to_man.cmake
execute_process(COMMAND ${PROGRAM} --help OUTPUT_VARIABLE help RESULT_VARIABLE status)
if(NOT status EQUAL 0)
    message(FATAL_ERROR "${PROGRAM} --help failed")
endif()
string(FIND "${help}" "\n" first_end)
string(SUBSTRING "${help}" 0 ${first_end} name_line)
string(SUBSTRING "${help}" ${first_end} -1 help)
string(REGEX REPLACE "^\n+" "" help "${help}")
string(REPLACE " - " " \\- " name_line "${name_line}")
string(REPLACE "\\" "\\e" help "${help}")
string(REGEX REPLACE "\n\\." "\n\\\\&." help "${help}")
string(TOUPPER "${NAME}" title)
file(WRITE ${OUT} ".TH ${title} 1\n.SH NAME\n${name_line}\n.SH SYNOPSIS\n.nf\n${help}.fi\n"
     ".SH SEE ALSO\nThe documentation of tovrel: docs/ in its sources.\n")
