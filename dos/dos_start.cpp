// The start-up after start.S: the check for real mode, flat real mode, the
// zeroed data, DOS's critical-error handler, the static initialisation, then
// the program.
#include <cstdint>
#include <cstring>

#include "dos_machine.h"

extern "C" {
extern std::uint16_t dos_psp_segment;
extern std::uint8_t __bss_start[], __low_end[], __bss_high_start[], __bss_end[], __heap_start[];
typedef void (*init_function)();
extern init_function __init_array_start[], __init_array_end[];
void dos_enter_flat_real_mode();
void dos_critical_error_handler();
void dos_interrupt_10(dos::registers* r);
void dos_interrupt_16(dos::registers* r);
void dos_interrupt_21(dos::registers* r);
void dos_far_call_window(std::uint32_t segment_offset, std::uint32_t bx, std::uint32_t dx);
[[noreturn]] void dos_start();
}

namespace dos {

std::uint16_t data_segment() {
    std::uint16_t ds = 0;
    asm("movw %%ss, %0" : "=r"(ds));
    return ds;
}

void interrupt_10(registers& r) {
    dos_interrupt_10(&r);
}
void interrupt_16(registers& r) {
    dos_interrupt_16(&r);
}
void interrupt_21(registers& r) {
    dos_interrupt_21(&r);
}
void far_call_window(std::uint32_t segment_offset, std::uint16_t bx, std::uint16_t dx) {
    dos_far_call_window(segment_offset, bx, dx);
}

void write_standard_output(const void* bytes, std::uint16_t count) {
    registers r;
    r.eax = 0x4000;
    r.ebx = 1;
    r.ecx = count;
    r.ds = segment_of(bytes);
    r.edx = offset_of(bytes);
    interrupt_21(r);
}
void write_standard_output(const char* text) {
    write_standard_output(text, static_cast<std::uint16_t>(std::strlen(text)));
}

bool create_file(const char* name, std::uint16_t& handle) {
    registers r;
    r.eax = 0x3C00;
    r.ecx = 0;  // attributes: none
    r.ds = segment_of(name);
    r.edx = offset_of(name);
    interrupt_21(r);
    handle = r.ax();
    return !r.carry();
}

bool write_file(std::uint16_t handle, const void* bytes, std::uint32_t count) {
    const auto* from = static_cast<const std::uint8_t*>(bytes);
    while (count != 0) {
        const std::uint16_t piece = count < 0x8000 ? static_cast<std::uint16_t>(count) : 0x8000;
        registers r;
        r.eax = 0x4000;
        r.ebx = handle;
        r.ecx = piece;
        r.ds = segment_of(from);
        r.edx = offset_of(from);
        interrupt_21(r);
        if (r.carry() || r.ax() != piece)
            return false;
        from += piece;
        count -= piece;
    }
    return true;
}

bool close_file(std::uint16_t handle) {
    registers r;
    r.eax = 0x3E00;
    r.ebx = handle;
    interrupt_21(r);
    return !r.carry();
}

void command_line(char (&text)[128]) {
    const std::uint8_t* tail = at_linear(std::uint32_t{dos_psp_segment} * 16 + 0x80);
    std::uint8_t n = tail[0] < 127 ? tail[0] : 127;
    for (std::uint8_t i = 0; i < n; ++i)
        text[i] = static_cast<char>(tail[1 + i]);
    text[n] = 0;
}

void exit_program(std::uint8_t code) {
    registers r;
    r.eax = 0x4C00u | code;
    interrupt_21(r);
    for (;;) {
    }
}

namespace {

// Only these checks run before flat real mode: they touch the stack and the
// constants, which lie in the data group's first 64 KB.
bool in_real_mode() {
    std::uint16_t msw = 0;
    asm volatile("smsw %0" : "=r"(msw));
    return (msw & 1) == 0;
}

// The paragraph past the block DOS gave the program (PSP offset 2).
std::uint32_t memory_top_linear() {
    return std::uint32_t{*at_linear<std::uint16_t>(std::uint32_t{dos_psp_segment} * 16 + 2)} * 16;
}

}  // namespace

}  // namespace dos

void dos_start() {
    using namespace dos;
    if (!in_real_mode()) {
        // In virtual 8086 mode (a memory manager such as EMM386) the segment
        // limits cannot be raised: an offset past 64 KB would fault.
        write_standard_output(
            "TestManette runs in real mode only: the processor is in virtual 8086 mode\r\n"
            "(a memory manager such as EMM386 is loaded). Start DOS without it.\r\n");
        exit_program(exit_not_real_mode);
    }
    dos_enter_flat_real_mode();
    if (memory_top_linear() < linear(__heap_start)) {
        write_standard_output("TestManette: not enough memory.\r\n");
        exit_program(exit_memory_too_small);
    }
    // The zeroed data: below the stack, and the large buffers from 64 KB on.
    std::memset(__bss_start, 0, static_cast<std::size_t>(__low_end - __bss_start));
    std::memset(__bss_high_start, 0, static_cast<std::size_t>(__bss_end - __bss_high_start));

    registers r;
    r.eax = 0x2524;
    // The handler lies in the code segment: DS:DX is CS:offset.
    std::uint16_t cs = 0;
    asm("movw %%cs, %0" : "=r"(cs));
    r.ds = cs;
    r.edx =
        static_cast<std::uint32_t>(reinterpret_cast<std::uintptr_t>(&dos_critical_error_handler));
    interrupt_21(r);

    for (init_function* f = __init_array_start; f != __init_array_end; ++f)
        (*f)();
    program_main();
}
