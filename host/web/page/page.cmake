# The page: the program, the picture and the HTML in one file, build/web/testmanette.html,
# which works opened from disk or from any static server, with no network.
tm_folder_library(tm_web host/web tm_host_common tm_sticks tm_machine)

# Exceptions end the program (program_end) and a run cut short: emscripten's JavaScript
# exceptions, since its wasm exceptions do not go with ASYNCIFY. The link optimises for size
# (-Oz: the page is downloaded and compiled at every visit) but the code is compiled at -O2:
# at -Os many more calls stay calls, and each call that can throw inside a cleanup goes out to
# JavaScript and back (emscripten's invoke_* wrappers), which made a frame several times dearer.
# With SIMD and bulk memory (every browser the page runs in has both): the picture's rows are
# converted 16 bytes at a time, and memset and memcpy are one instruction each.
foreach(target tm_platform tm_console tm_errors tm_draw tm_joystick tm_vesa tm_files tm_pcx tm_app
               tm_sticks tm_host_common tm_web)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
        target_compile_options(${target} PRIVATE -fexceptions -O2 -msimd128 -mbulk-memory)
    endif()
endforeach()

# The page's memcmp (host/web/compare_bytes.h) must not be turned into a call to memcmp.
set_source_files_properties(host/web/compare_bytes.cpp PROPERTIES COMPILE_OPTIONS -fno-builtin-memcmp)

# The program: emscripten's JavaScript and the wasm beside it, which make_page.py then puts in
# the one page with the shell's HTML.
add_library(tm_page_main OBJECT host/web/page/page.cpp host/web/page/memory_functions.cpp
                                host/web/page/zeroed_calloc.cpp)
target_include_directories(tm_page_main PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(tm_page_main PRIVATE -fexceptions -O2 -msimd128 -mbulk-memory)
target_link_libraries(tm_page_main PRIVATE tm_web tm_host_common tm_sticks tm_app tm_machine)

# ASYNCIFY instruments only the functions that can be on the stack when the program sleeps
# (asyncify_list.py): they are found in the same program linked plainly. The host's sleeping
# virtual functions (sleep_until_us, wait_for_key, attach) are called from the --indirect
# functions; the build stops if any other function that can sleep could be called indirectly.
find_program(TM_WASM_DIS wasm-dis REQUIRED)
add_executable(testmanette_calls $<TARGET_OBJECTS:tm_page_main>)
target_link_libraries(testmanette_calls PRIVATE tm_web tm_host_common tm_sticks tm_app tm_machine)
target_link_options(testmanette_calls PRIVATE -O0 -msimd128 --profiling-funcs -fexceptions -sALLOW_MEMORY_GROWTH=1
                                              -sENVIRONMENT=web)
set(asyncify_only ${CMAKE_CURRENT_BINARY_DIR}/asyncify_only.txt)
add_custom_command(
    OUTPUT ${asyncify_only}
    COMMAND ${TM_WASM_DIS} $<TARGET_FILE_DIR:testmanette_calls>/testmanette_calls.wasm
            -o ${CMAKE_CURRENT_BINARY_DIR}/testmanette_calls.wat
    COMMAND python3 ${CMAKE_SOURCE_DIR}/host/web/page/asyncify_list.py
            ${CMAKE_CURRENT_BINARY_DIR}/testmanette_calls.wat ${asyncify_only}
            --indirect "platform::vga_registers::read_input_status(*"
            --indirect "platform::machine::read_key()"
            --indirect "host::run_program(*"
            --virtual "*page_host::sleep_until_us(*"
            --virtual "*page_host::wait_for_key()"
            --virtual "*page_host::attach(*"
    DEPENDS testmanette_calls ${CMAKE_SOURCE_DIR}/host/web/page/asyncify_list.py
    COMMENT "The functions ASYNCIFY instruments: ${asyncify_only}"
    VERBATIM)
add_custom_target(testmanette_asyncify_only DEPENDS ${asyncify_only})

add_executable(testmanette_page $<TARGET_OBJECTS:tm_page_main>)
target_link_libraries(testmanette_page PRIVATE tm_web tm_host_common tm_sticks tm_app tm_machine)
set_target_properties(testmanette_page PROPERTIES OUTPUT_NAME testmanette_program SUFFIX ".js")
add_dependencies(testmanette_page testmanette_asyncify_only)
set_property(TARGET testmanette_page APPEND PROPERTY LINK_DEPENDS ${CMAKE_SOURCE_DIR}/assets/Manette.pcx
                                                                ${asyncify_only})
target_link_options(testmanette_page PRIVATE
    -Oz
    -msimd128
    -mbulk-memory
    -fexceptions
    -sASYNCIFY=1
    -sASYNCIFY_ONLY=@${asyncify_only}
    -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH=1
    -sENVIRONMENT=web
    -sEXPORTED_RUNTIME_METHODS=UTF8ToString
    "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/assets/Manette.pcx@/testmanette/Manette.pcx")

set(page_file ${CMAKE_CURRENT_BINARY_DIR}/testmanette.html)
set(page_parts ${CMAKE_SOURCE_DIR}/host/web/page/shell.html ${CMAKE_SOURCE_DIR}/host/web/page/loader.js)
add_custom_command(
    OUTPUT ${page_file}
    COMMAND python3 ${CMAKE_SOURCE_DIR}/host/web/page/make_page.py ${page_parts}
            $<TARGET_FILE:testmanette_page> ${CMAKE_CURRENT_BINARY_DIR}/testmanette_program.wasm
            ${page_file}
    DEPENDS testmanette_page ${page_parts} ${CMAKE_SOURCE_DIR}/host/web/page/make_page.py
    COMMENT "The page, in one file: ${page_file}"
    VERBATIM)
add_custom_target(testmanette_html ALL DEPENDS ${page_file})

# The page's tests: headless Chromium through chromium-driver, the canvas compared with shots the
# native headless launcher takes at test time (a native build's, TM_NATIVE_LAUNCHER).
if(BUILD_TESTING)
    set(TM_NATIVE_LAUNCHER ${CMAKE_SOURCE_DIR}/build/dev/testmanette CACHE FILEPATH
        "The native launcher whose headless shots the page's canvas must equal")
    enable_testing()
    # The page's calloc beside the plain one, in emscripten's memory, run by node.
    find_program(TM_NODE node REQUIRED)
    add_executable(zeroed_calloc_test tests/web/zeroed_calloc_test.cpp host/web/page/zeroed_calloc.cpp)
    target_compile_options(zeroed_calloc_test PRIVATE -O2 -fno-builtin)
    target_link_options(zeroed_calloc_test PRIVATE -sALLOW_MEMORY_GROWTH=1 -sENVIRONMENT=node
                                                   -sWASM_ASYNC_COMPILATION=0)
    add_test(NAME web.zeroed_calloc COMMAND ${TM_NODE} $<TARGET_FILE:zeroed_calloc_test>)
    foreach(case follows-the-pad no-stick url-choices faulty-video records-and-replays waits-for-a-pad
                 from-disk inspector-follows-the-pad two-pads wrong-urls sound-form no-gamepad-api
                 on-screen-keys focus-returns layouts maps-a-pad maps-pad-b)
        add_test(NAME web.page_${case}
                 COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/web/page_test.py
                         --page ${page_file} --launcher ${TM_NATIVE_LAUNCHER}
                         --pictures ${CMAKE_SOURCE_DIR}/assets ${case})
        set_tests_properties(web.page_${case} PROPERTIES TIMEOUT 600)
    endforeach()
endif()
