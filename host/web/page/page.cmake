# The page: the program, the picture and the HTML in one file, build/web/testmanette.html,
# which works opened from disk or from any static server, with no network.
tm_folder_library(tm_web host/web tm_host_common tm_sticks tm_platform)

# Exceptions end the program (program_end) and a run cut short: emscripten's JavaScript
# exceptions, since its wasm exceptions do not go with ASYNCIFY.
foreach(target tm_platform tm_console tm_errors tm_draw tm_joystick tm_vesa tm_files tm_pcx tm_app
               tm_sticks tm_host_common tm_web)
    get_target_property(type ${target} TYPE)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
        target_compile_options(${target} PRIVATE -fexceptions)
    endif()
endforeach()

add_executable(testmanette_page host/web/page/page.cpp)
target_include_directories(testmanette_page PRIVATE ${CMAKE_SOURCE_DIR})
target_compile_options(testmanette_page PRIVATE -fexceptions)
target_link_libraries(testmanette_page PRIVATE tm_web tm_host_common tm_sticks tm_app tm_platform)
set_target_properties(testmanette_page PROPERTIES OUTPUT_NAME testmanette SUFFIX ".html")
set(page_shell ${CMAKE_SOURCE_DIR}/host/web/page/shell.html)
set_property(TARGET testmanette_page APPEND PROPERTY LINK_DEPENDS ${page_shell}
                                                                ${CMAKE_SOURCE_DIR}/assets/Manette.pcx)
target_link_options(testmanette_page PRIVATE
    -fexceptions
    -sASYNCIFY=1
    -sASYNCIFY_STACK_SIZE=65536
    -sALLOW_MEMORY_GROWTH=1
    -sSINGLE_FILE=1
    -sMINIFY_HTML=0
    -sENVIRONMENT=web
    -sEXPORTED_RUNTIME_METHODS=UTF8ToString
    --shell-file ${page_shell}
    "SHELL:--embed-file ${CMAKE_SOURCE_DIR}/assets/Manette.pcx@/testmanette/Manette.pcx")

# The page's tests: headless Chromium through chromium-driver, the canvas compared with shots the
# native headless launcher takes at test time (a native build's, TM_NATIVE_LAUNCHER).
if(BUILD_TESTING)
    set(TM_NATIVE_LAUNCHER ${CMAKE_SOURCE_DIR}/build/dev/testmanette CACHE FILEPATH
        "The native launcher whose headless shots the page's canvas must equal")
    enable_testing()
    foreach(case follows-the-pad no-stick url-choices faulty-video records-and-replays waits-for-a-pad
                 from-disk inspector-follows-the-pad two-pads)
        add_test(NAME web.page_${case}
                 COMMAND /usr/bin/python3 ${CMAKE_SOURCE_DIR}/tests/web/page_test.py
                         --page $<TARGET_FILE:testmanette_page> --launcher ${TM_NATIVE_LAUNCHER}
                         --pictures ${CMAKE_SOURCE_DIR}/assets ${case})
        set_tests_properties(web.page_${case} PROPERTIES TIMEOUT 600)
    endforeach()
endif()
