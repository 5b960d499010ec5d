# cmake -DELF=program.elf -P check_relocations.cmake
#
# The compilers reach a variable named by its address alone with a 16-bit
# offset (R_386_16), and the linker truncates a larger one without a word.
# dos.ld keeps all data below 64 KB except a few large buffers placed from
# __low_end on; this fails the build if a 16-bit reference points at or past
# __low_end, where its offset would be cut.
execute_process(COMMAND nm ${ELF} OUTPUT_VARIABLE symbols RESULT_VARIABLE nm_result)
execute_process(COMMAND readelf -rW ${ELF} OUTPUT_VARIABLE relocations RESULT_VARIABLE readelf_result)
if(NOT nm_result EQUAL 0 OR NOT readelf_result EQUAL 0)
    message(FATAL_ERROR "cannot read ${ELF}")
endif()
if(NOT symbols MATCHES "([0-9a-f]+) [A-Za-z] __low_end\n")
    message(FATAL_ERROR "${ELF} has no __low_end")
endif()
math(EXPR low_end "0x${CMAKE_MATCH_1}")

string(REGEX MATCHALL "[^\n]*R_386_16 +[0-9a-f]+ +[^\n]*" lines "${relocations}")
set(bad "")
foreach(line IN LISTS lines)
    if(line MATCHES "R_386_16 +([0-9a-f]+) +(.*)$")
        math(EXPR value "0x${CMAKE_MATCH_1}")
        if(value GREATER_EQUAL low_end)
            list(APPEND bad "${CMAKE_MATCH_2}")
        endif()
    endif()
endforeach()
if(bad)
    list(REMOVE_DUPLICATES bad)
    message(FATAL_ERROR "16-bit references past 64 KB in ${ELF}: ${bad}")
endif()
