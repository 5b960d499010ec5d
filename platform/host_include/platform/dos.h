// DOS as the tester sees it: files of the host folder that plays the current
// directory, the heap that answers the free-memory question, the program end.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <map>
#include <memory>
#include <string>

namespace platform {

// One entry of the DOS handle table: a host file descriptor behind it. A file
// opened for reading only is read whole at the open, in one go, and served
// from memory; one the host would not read whole is read as it goes.
struct dos_file {
    bool open = false;
    int fd = -1;
    std::uint8_t access = 0;  // bits 0..2 of the open mode: 0 read, 1 write, 2 read/write
    std::string name;         // the host path the DOS name resolved to
    bool in_memory = false;
    std::unique_ptr<std::uint8_t[]> contents;  // the whole file, when in_memory
    std::size_t size = 0;                      // its bytes
    std::uint32_t position = 0;                // the file pointer, when in_memory
};

// Handles 0..4 are the standard devices (CON, AUX, PRN); files get 5..19,
// the 20 entries of a program's default job file table.
inline constexpr std::uint16_t dos_first_file_handle = 5;
inline constexpr std::size_t dos_handle_count = 20;

struct dos_state {
    dos_state() = default;
    dos_state(const dos_state&) = delete;
    dos_state& operator=(const dos_state&) = delete;
    // The program end leaves files and blocks to DOS, which takes them back.
    ~dos_state();

    std::filesystem::path directory = ".";
    std::array<dos_file, dos_handle_count> handles{};
    std::uint64_t heap_budget = 0;  // bytes the heap can give at start
    std::uint64_t heap_used = 0;
    // The run time's FileMode: 2 at start; each open records the mode it was
    // given, as the run time's variable would hold it.
    std::uint8_t open_mode = 2;
    // Blocks handed out by AlloueMemoire, with their sizes.
    std::map<void*, std::pair<std::unique_ptr<std::uint8_t[]>, std::uint32_t>> blocks;
};

// DOS error code for a host errno from open(): 2 not found, 3 path not found,
// 4 too many open files, 5 access denied; anything else is a general failure.
std::uint8_t dos_open_error_from_errno(int e);
// Run-time error code for a host errno from read/lseek/close: a device error,
// 150 + the critical-error number (EIO is 12, "general failure": 162).
std::uint8_t dos_io_error_from_errno(int e);

// The host path a DOS name stands for in `directory`, matched without regard
// to case component by component; 0 and the path, or the DOS error code
// (2 file not found, 3 path not found, 15 invalid drive).
std::uint8_t dos_resolve_name(const std::filesystem::path& directory, const std::string& dos_name,
                              std::filesystem::path& host_path);

}  // namespace platform
