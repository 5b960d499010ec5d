/* The DOS program as an MZ executable without relocations.
 *
 * File:   the 32-byte MZ header, then the load image.
 * Image:  the code (CS-relative offsets from 0), then, on a paragraph, the
 *         data group (DS-relative offsets from 0): constants and initialised
 *         data, the stack, the zeroed data; the heap follows in the memory
 *         DOS gives beyond the image (the header asks for all of it).
 * SS:SP from the header put the stack in the data group; start.S sets DS
 * and ES to SS. The code must fit CS's 64 KB; the stack must end below 64 KB
 * of the data group, where SP reaches.
 *
 * The compilers address a variable named by its address alone (no register)
 * with a 16-bit offset, which the linkers truncate without a word. So all
 * data lies in the data group's first 64 KB (below __low_end), except the
 * few large buffers put above it, which the code reaches through registers
 * only: check_relocations.cmake fails the build if any 16-bit reference
 * points at or past __low_end.
 */
OUTPUT_FORMAT(elf32-i386)
ENTRY(_start)

MIN_STACK_BYTES = 0x2000;
HEADER_BYTES = 0x20;

/* Each address space keeps its own location counter. */
MEMORY
{
    header (r) : ORIGIN = 0, LENGTH = 0x20
    code (rx)  : ORIGIN = 0, LENGTH = 0xFFF0
    low (rw)   : ORIGIN = 0, LENGTH = 0xFFF0
    high (rw)  : ORIGIN = 0x10000, LENGTH = 0x100000
}

SECTIONS
{
    .header : AT(0)
    {
        SHORT(0x5A4D)                                   /* "MZ" */
        SHORT(__file_bytes % 512)                       /* bytes in the last page */
        SHORT((__file_bytes + 511) / 512)               /* pages of 512 bytes */
        SHORT(0)                                        /* relocations */
        SHORT(HEADER_BYTES / 16)                        /* header paragraphs */
        SHORT((__bss_end - __loaded_data_end + 15) / 16)/* paragraphs beyond the image: up to the heap */
        SHORT(0xFFFF)                                   /* paragraphs wanted: all */
        SHORT(__data_paragraph)                         /* SS, relative to the image */
        SHORT(__stack_top)                              /* SP */
        SHORT(0)                                        /* checksum */
        SHORT(_start)                                   /* IP */
        SHORT(0)                                        /* CS, relative to the image */
        SHORT(0x1C)                                     /* relocation table */
        SHORT(0)                                        /* overlay */
        LONG(0)
    } >header

    .text : AT(HEADER_BYTES)
    {
        KEEP(*(.text.start))
        *(.text .text.*)
    } >code
    __code_bytes = SIZEOF(.text);
    __data_file_offset = ALIGN(HEADER_BYTES + __code_bytes, 16);
    __data_paragraph = (__data_file_offset - HEADER_BYTES) / 16;

    .data : AT(__data_file_offset)
    {
        *(.data.low)
        *(.rodata .rodata.*)
        *(.data .data.*)
        . = ALIGN(4);
        __init_array_start = .;
        KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
        KEEP(*(.init_array))
        __init_array_end = .;
        . = ALIGN(16);
    } >low
    __loaded_data_end = .;
    __file_bytes = __data_file_offset + SIZEOF(.data);

    /* The large buffers from 64 KB on. Listed before the other zeroed data
     * so that their patterns claim these sections. */
    .bss_high (NOLOAD) :
    {
        __bss_high_start = .;
        *(.bss._ZN8ImagePCX12_GLOBAL__N_15PlansE)
        *(.bss._ZN8ImagePCX8LignePCXE)
        *(.bss._ZN5Vesa216TamponConversionE)
        . = ALIGN(16);
    } >high
    __bss_end = .;
    __heap_start = .;

    /* The other zeroed data after the loaded data, then the stack up to
     * 64 KB less a paragraph, where SP reaches. */
    .bss (NOLOAD) :
    {
        __bss_start = .;
        *(.bss .bss.*)
        *(COMMON)
        . = ALIGN(16);
    } >low
    __low_end = .;
    .stack (NOLOAD) :
    {
        . += 0xFFF0 - __low_end;
    } >low
    __stack_top = .;

    /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.debug*) }
}

ASSERT(__code_bytes <= 0xFFF0, "the code does not fit one segment")
ASSERT(__stack_top - __low_end >= MIN_STACK_BYTES, "the data below 64 KB leaves too small a stack")
