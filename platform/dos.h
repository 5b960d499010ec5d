// DOS as the tester sees it: files of the host folder that plays the current
// directory, the heap that answers the free-memory question, the program end.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>

namespace platform {

struct dos_file {
    bool open = false;
    std::FILE* stream = nullptr;
    std::string name;
};

struct dos_state {
    std::filesystem::path directory = ".";
    std::array<dos_file, 20> handles{};  // 0..4 are the standard devices
    std::uint64_t heap_budget = 0;       // bytes the heap can give at start
    std::uint64_t heap_used = 0;
    std::uint8_t open_mode = 2;          // the run time's FileMode: 2 at start
};

}  // namespace platform
