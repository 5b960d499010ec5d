// Start-up and the few routines that need the processor's own instructions:
// the entry point, the 386 check, flat real mode, the calls of BIOS and DOS
// interrupts and the far call of the VBE window function.
//
// The program runs in real mode with 32-bit offsets (what clang -m16 makes).
// Memory, from the load segment on (see dos.ld):
//   CS: the code, offsets 0 .. 64 KB
//   DS = ES = SS: constants and data, the stack, zeroed data, then the heap
//   up to the end of the block DOS gave us. DS and ES get 4 GB limits (flat
//   real mode), so every offset reaches the data, the heap, and video and
//   BIOS memory (at linear address minus DS's base). SS keeps 64 KB: the
//   stack lies below 64 KB in the data group and the BIOS's 16-bit pushes
//   and pops work on it unchanged.

    .code16

    .section .text.start, "ax"
    .globl _start
_start:
    // DOS enters with DS = ES = the PSP and SS:SP from the header: SS is the
    // data group's segment. Only 8086 instructions until the 386 is known.
    movw %ss, %ax
    movw %ax, %ds
    movw %es, %bx
    movw %bx, dos_psp_segment

    // An 8086 keeps FLAGS bits 12..15 set; a 286 in real mode keeps them clear.
    pushfw
    popw %ax
    movw %ax, %cx
    andw $0x0FFF, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    andw $0xF000, %ax
    cmpw $0xF000, %ax
    je not_a_386
    movw %cx, %ax
    orw $0x7000, %ax
    pushw %ax
    popfw
    pushfw
    popw %ax
    pushw %cx
    popfw
    testw $0x7000, %ax
    jz not_a_386

    movw %ds, %ax
    movw %ax, %es
    movw %ax, %cs:data_segment
    movzwl %sp, %esp
    xorl %ebp, %ebp
    calll dos_start
    // dos_start never returns.

not_a_386:
    movw $no_386_message, %dx
    movb $0x09, %ah
    int $0x21
    movw $0x4CFA, %ax          // exit code 250
    int $0x21

    .section .text, "ax"

// The data group's segment, where an interrupt handler finds it.
data_segment:
    .word 0

// void dos_enter_flat_real_mode(void): DS and ES (and FS, GS) get 4 GB limits.
// Called with interrupts enabled, in real mode (the caller checked).
    .globl dos_enter_flat_real_mode
dos_enter_flat_real_mode:
    pushfl
    pushl %eax
    pushl %ecx
    xorl %eax, %eax
    movw %ds, %ax
    shll $4, %eax
    addl $gdt, %eax
    movl %eax, gdt_pointer + 2
    cli
    lgdtl gdt_pointer
    movl %cr0, %eax
    orb $1, %al
    movl %eax, %cr0
    jmp 1f
1:  movw $8, %cx
    movw %cx, %ds
    movw %cx, %es
    movw %cx, %fs
    movw %cx, %gs
    andb $0xFE, %al
    movl %eax, %cr0
    jmp 2f
2:  movw %ss, %cx
    movw %cx, %ds
    movw %cx, %es
    xorw %cx, %cx
    movw %cx, %fs
    movw %cx, %gs
    popl %ecx
    popl %eax
    popfl
    retl

// The registers an interrupt takes and gives back (struct dos_registers).
//   0 eax  4 ebx  8 ecx  12 edx  16 esi  20 edi  24 ebp  28 es  30 ds  32 flags
// With refresh set, the flat limits are loaded again after the call: DOS may
// have had HIMEM.SYS move memory for it (a disk cache in extended memory),
// and a move through protected mode comes back with 64 KB limits.
.macro INTERRUPT name, number, refresh=0
    .globl \name
\name:
    pushal
    pushw %ds
    pushw %es
    movl 40(%esp), %ebp        // the registers: 32 (pushal) + 4 (ds, es) + 4 (return)
    pushl %ebp
    pushw 30(%ebp)
    movw 28(%ebp), %es
    movl 0(%ebp), %eax
    movl 4(%ebp), %ebx
    movl 8(%ebp), %ecx
    movl 12(%ebp), %edx
    movl 16(%ebp), %esi
    movl 20(%ebp), %edi
    movl 24(%ebp), %ebp
    popw %ds
    int $\number
    pushfw
    pushw %ds
    pushl %ebp
    pushl %eax
    movw %ss, %ax
    movw %ax, %ds
    .if \refresh
    pushw %es                  // the call's ES, given back below
    calll dos_enter_flat_real_mode
    popw %es
    .endif
    movl 12(%esp), %ebp        // the registers: eax, ebp, ds, flags above them
    popl %eax
    movl %eax, 0(%ebp)
    movl %ebx, 4(%ebp)
    movl %ecx, 8(%ebp)
    movl %edx, 12(%ebp)
    movl %esi, 16(%ebp)
    movl %edi, 20(%ebp)
    popl %eax
    movl %eax, 24(%ebp)
    popw %ax
    movw %ax, 30(%ebp)
    movw %es, 28(%ebp)
    popw %ax
    movw %ax, 32(%ebp)
    addl $4, %esp
    popw %es
    popw %ds
    popal
    retl
.endm

    INTERRUPT dos_interrupt_10, 0x10
    INTERRUPT dos_interrupt_16, 0x16
    INTERRUPT dos_interrupt_21, 0x21, 1

// void dos_far_call_window(uint32_t segment_offset, uint32_t bx, uint32_t dx):
// the VBE window function, entered by a far call with BX and DX set. It may
// change AX and DX; everything is kept here.
    .globl dos_far_call_window
dos_far_call_window:
    pushal
    pushw %ds
    pushw %es
    movl 40(%esp), %eax
    movl 44(%esp), %ebx
    movl 48(%esp), %edx
    pushl %eax
    lcallw *(%esp)
    addl $4, %esp
    popw %es
    popw %ds
    popal
    retl

// INT 24h, DOS's critical error: no prompt. The call that met it fails
// (AL = 3) and the error number (DI's low byte) is kept for the caller.
    .globl dos_critical_error_handler
dos_critical_error_handler:
    pushw %ds
    movw %cs:data_segment, %ds
    movw %di, dos_critical_error
    incw dos_critical_errors
    popw %ds
    movb $3, %al
    iretw

    .section .data.low, "aw"
    .globl dos_psp_segment, dos_critical_error, dos_critical_errors
dos_psp_segment:
    .word 0
dos_critical_error:
    .word 0
dos_critical_errors:
    .word 0
no_386_message:
    .ascii "TestManette needs a 386 or later.\r\n$"
    .balign 8
gdt:
    .quad 0
    .quad 0x00CF92000000FFFF   // data, base 0, limit 4 GB, read/write
gdt_pointer:
    .word 15
    .long 0
