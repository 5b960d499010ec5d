// libFuzzer target of the script parser: scripts are files people hand each
// other. Each input is a whole script; the parser either refuses it with a
// script_error or gives events whose frames never go back.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string_view>

#include "host/common/script.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    try {
        host::script s = host::parse_script(text, "fuzz.script", std::filesystem::path("out"));
        for (std::size_t i = 1; i < s.timed.size(); ++i)
            if (s.timed[i].frame < s.timed[i - 1].frame || s.timed[i].at_end)
                std::abort();  // the players rely on the time order
        for (const host::script_event& e : s.at_end)
            if (!e.at_end)
                std::abort();
    } catch (const host::script_error& e) {
        if (e.reason().empty())
            std::abort();  // a refusal says why
    }
    return 0;
}
