# The parser names its undefined token "$undefined" in syntax error messages;
# bison 3.8 calls it "invalid token" and offers no way to rename it, so the
# generated parser is renamed here. Usage: cmake -DINPUT=.. -DOUTPUT=.. -P this
file(READ ${INPUT} text)
string(FIND "${text}" "\"\\\"invalid token\\\"\"" found)
if(found EQUAL -1)
  message(FATAL_ERROR "generated parser has no \"invalid token\" entry")
endif()
string(REPLACE "\"\\\"invalid token\\\"\"" "\"\\\"$undefined\\\"\"" text "${text}")
file(WRITE ${OUTPUT} "${text}")
