# Writes the parameter table's text into a source file, so the simulator reads the same rows as the library.
file(READ ${INPUT} _text)
file(WRITE ${OUTPUT}.tmp "// Generated from mvn_param_table.txt.\nextern const char* const cameraSimTableText;\nconst char* const cameraSimTableText = R\"TABLE(${_text})TABLE\";\n")
file(RENAME ${OUTPUT}.tmp ${OUTPUT})
