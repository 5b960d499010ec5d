// What the DOS program's own code shares: the interrupt calls of start.S, the
// data group's place in memory, and the start-up's entry into the program.
#pragma once

#include <cstdint>

namespace dos {

// The registers an interrupt takes and gives back (the layout start.S uses).
struct registers {
    std::uint32_t eax = 0, ebx = 0, ecx = 0, edx = 0, esi = 0, edi = 0, ebp = 0;
    std::uint16_t es = 0, ds = 0;
    std::uint16_t flags = 0;

    bool carry() const { return (flags & 0x0001) != 0; }
    bool zero() const { return (flags & 0x0040) != 0; }
    std::uint16_t ax() const { return static_cast<std::uint16_t>(eax); }
};

// The data group's segment and its base, the linear address of offset 0.
std::uint16_t data_segment();
inline std::uint32_t data_base() {
    return std::uint32_t{data_segment()} * 16;
}

// A data pointer's linear address, and the data pointer of a linear address
// (an offset that wraps below the data group reaches low memory: DS has a
// 4 GB limit and offsets are taken modulo 4 GB).
inline std::uint32_t linear(const void* p) {
    return data_base() + static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(p));
}
template <typename T = std::uint8_t>
inline T* at_linear(std::uint32_t address) {
    return reinterpret_cast<T*>(static_cast<std::uintptr_t>(address - data_base()));
}
// Segment and offset of a data pointer for a BIOS or DOS call (offset 0..15).
inline std::uint16_t segment_of(const void* p) {
    return static_cast<std::uint16_t>(linear(p) >> 4);
}
inline std::uint16_t offset_of(const void* p) {
    return static_cast<std::uint16_t>(linear(p) & 15);
}

void interrupt_10(registers& r);
void interrupt_16(registers& r);
void interrupt_21(registers& r);
void far_call_window(std::uint32_t segment_offset, std::uint16_t bx, std::uint16_t dx);

// Port I/O.
inline void out8(std::uint16_t port, std::uint8_t value) {
    asm volatile("outb %0, %1" : : "a"(value), "Nd"(port));
}
inline void out16(std::uint16_t port, std::uint16_t value) {
    asm volatile("outw %0, %1" : : "a"(value), "Nd"(port));
}
inline std::uint8_t in8(std::uint16_t port) {
    std::uint8_t v = 0;
    asm volatile("inb %1, %0" : "=a"(v) : "Nd"(port));
    return v;
}

// Text on standard output (INT 21h AH=40h, handle 1).
void write_standard_output(const void* bytes, std::uint16_t count);
void write_standard_output(const char* text);
// Files for our own tools (INT 21h 3Ch, 40h, 3Eh): false on failure. A block
// of any size is written in pieces.
bool create_file(const char* name, std::uint16_t& handle);
bool write_file(std::uint16_t handle, const void* bytes, std::uint32_t count);
bool close_file(std::uint16_t handle);
// The command line's text (PSP 80h), up to 127 characters, NUL-ended.
void command_line(char (&text)[128]);

// INT 21h AH=4Ch.
[[noreturn]] void exit_program(std::uint8_t code);

// Exit codes of the start-up, apart from every code the tester ends with.
inline constexpr std::uint8_t exit_not_a_386 = 250;         // start.S
inline constexpr std::uint8_t exit_not_real_mode = 251;     // virtual 8086 or protected mode
inline constexpr std::uint8_t exit_memory_too_small = 252;  // DOS gave less than the data needs

// The program's own entry, after the start-up (dos_start.cpp calls it).
[[noreturn]] void program_main();

}  // namespace dos
