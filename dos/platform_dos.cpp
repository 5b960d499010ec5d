// The PC operations of platform/platform.h on a real PC under DOS: port I/O,
// BIOS and DOS interrupts, the VBE window function, memory at its real
// addresses. Each operation is the one access or service call it is named
// after; what a real run time adds (the "Runtime error" line, device errors
// without a prompt) is here too.
//
// Memory: pointers are offsets in the data group (DS), whose limit is 4 GB
// (flat real mode, start.S); linear address L is the pointer L - DS base.
//
// The game port: GAME_PORT, 200h for TESTMAN.EXE, 201h for TESTM201.EXE.
#include <cstdint>
#include <cstring>

#include "dos_machine.h"
#include "platform/platform.h"
#include "platform/run_time.h"

#ifndef GAME_PORT
#error "GAME_PORT is the game port's I/O address"
#endif

using dos::registers;

extern "C" {
extern std::uint16_t dos_psp_segment;
extern std::uint16_t dos_critical_error;
extern std::uint16_t dos_critical_errors;
extern std::uint8_t __heap_start[];
}

namespace {

// ---- Video hardware and video BIOS ----

constexpr std::uint16_t vbe_function = 0x4F00;

std::uint16_t vbe_call(registers& r) {
    dos::interrupt_10(r);
    return r.ax();
}

}  // namespace

void BiosModeVideo(std::uint8_t mode) {
    registers r;
    r.eax = mode;  // AH=00h
    dos::interrupt_10(r);
}

const std::uint8_t* BiosPoliceRom() {
    registers r;
    r.eax = 0x1130;
    r.ebx = 0x0300;  // BH=03h: the 8x8 font, characters 0..255 (ROM at F000:FA6E)
    dos::interrupt_10(r);
    return dos::at_linear(std::uint32_t{r.es} * 16 + (r.ebp & 0xFFFF));
}

std::uint16_t VbeInfoControleur(std::uint8_t* bloc512) {
    registers r;
    r.eax = vbe_function | 0x00;
    r.es = dos::segment_of(bloc512);
    r.edi = dos::offset_of(bloc512);
    return vbe_call(r);
}

std::uint16_t VbeInfoMode(std::uint16_t mode, std::uint8_t* bloc256) {
    registers r;
    r.eax = vbe_function | 0x01;
    r.ecx = mode;
    r.es = dos::segment_of(bloc256);
    r.edi = dos::offset_of(bloc256);
    return vbe_call(r);
}

std::uint16_t VbeChoisitMode(std::uint16_t mode) {
    registers r;
    r.eax = vbe_function | 0x02;
    r.ebx = mode;
    return vbe_call(r);
}

std::uint16_t VbeModeCourant(std::uint16_t& mode) {
    registers r;
    r.eax = vbe_function | 0x03;
    std::uint16_t statut = vbe_call(r);
    mode = static_cast<std::uint16_t>(r.ebx);
    return statut;
}

std::uint16_t VbeFenetreLit(std::uint8_t fenetre, std::uint16_t& position) {
    registers r;
    r.eax = vbe_function | 0x05;
    r.ebx = 0x0100u | fenetre;  // BH=01h: get
    std::uint16_t statut = vbe_call(r);
    position = static_cast<std::uint16_t>(r.edx);
    return statut;
}

void VbeFenetreFixe(std::uint32_t win_func_ptr, std::uint8_t fenetre, std::uint16_t position) {
    // A far call through a null pointer would jump to the interrupt table.
    if (win_func_ptr == 0)
        return;
    dos::far_call_window(win_func_ptr, fenetre, position);  // BH=00h: set
}

std::uint16_t VbeFenetreFixeBios(std::uint8_t fenetre, std::uint16_t position) {
    registers r;
    r.eax = vbe_function | 0x05;
    r.ebx = fenetre;  // BH=00h: set
    r.edx = position;
    return vbe_call(r);
}

void EcritPort(std::uint16_t port, std::uint8_t valeur) {
    dos::out8(port, valeur);
}
std::uint8_t LitPort(std::uint16_t port) {
    return dos::in8(port);
}

// The DAC (3C6h pel mask, 3C7h read index, 3C8h write index, 3C9h data).
void DacEcrit(std::uint8_t index, std::uint16_t nombre, const std::uint8_t* couleurs) {
    dos::out8(0x3C6, 0xFF);
    dos::out8(0x3C8, index);
    for (std::uint32_t i = 0; i < 3u * nombre; ++i)
        dos::out8(0x3C9, couleurs[i]);
}

void DacLit(std::uint8_t index, std::uint8_t& rouge, std::uint8_t& vert, std::uint8_t& bleu) {
    dos::out8(0x3C6, 0xFF);
    dos::out8(0x3C7, index);
    rouge = dos::in8(0x3C9);
    vert = dos::in8(0x3C9);
    bleu = dos::in8(0x3C9);
}

std::uint8_t LitEtatEntree() {
    return dos::in8(0x3DA);
}

void CurseurCrtc(std::uint16_t cellule) {
    // OUT DX, AX with DX = 3D4h: the index in AL, the value in AH.
    dos::out16(0x3D4, static_cast<std::uint16_t>(0x0E | (cellule & 0xFF00)));
    dos::out16(0x3D4, static_cast<std::uint16_t>(0x0F | (cellule << 8)));
}

std::uint8_t* MemoireGraphique() {
    return dos::at_linear(0xA0000);
}
std::uint8_t* MemoireTexte() {
    return dos::at_linear(0xB8000);
}
std::uint8_t* CurseurBios() {
    return dos::at_linear(0x450);
}
const std::uint8_t* MemoireReelle(std::uint32_t pointeur_lointain) {
    return dos::at_linear((pointeur_lointain >> 16) * 16 + (pointeur_lointain & 0xFFFF));
}

// ---- Keyboard BIOS, interrupts, game port ----

bool BiosToucheDispo() {
    registers r;
    r.eax = 0x0100;
    dos::interrupt_16(r);
    return !r.zero();
}

void BiosLitTouche(std::uint8_t& scan, std::uint8_t& caractere) {
    registers r;
    r.eax = 0x0000;
    dos::interrupt_16(r);
    scan = static_cast<std::uint8_t>(r.eax >> 8);
    caractere = static_cast<std::uint8_t>(r.eax);
}

void MasqueInterruptions() {
    asm volatile("cli" : : : "memory");
}
void AutoriseInterruptions() {
    asm volatile("sti" : : : "memory");
}

void DeclenchePortJeu() {
    dos::out8(GAME_PORT, 0x00);
}

std::uint8_t LitPortJeu() {
    return dos::in8(GAME_PORT);
}

namespace platform {
void driver_sampled(const driver_state&) {}
void driver_configured(const driver_state&) {}
}  // namespace platform

// ---- DOS ----
//
// A failure after the open prints the run time's line and ends the program
// (platform/run_time.h).

namespace {

using platform::run_time::check_site;
namespace run_time = platform::run_time;

// DOS's "fail on INT 24h": the critical error the handler failed.
constexpr std::uint16_t dos_fail_on_int24 = 83;

[[noreturn]] void runtime_error(std::uint8_t code, check_site where) {
    const run_time::error_line line = run_time::format_error(code, where);
    dos::write_standard_output(line.text, line.length);
    dos::exit_program(code);
}

// The run time's code for a DOS call that failed: a critical error becomes
// 150 + its number (the handler of start.S kept it), any other the DOS code.
std::uint8_t failure_code(const registers& r, std::uint16_t criticals_before) {
    if (r.ax() == dos_fail_on_int24 || dos_critical_errors != criticals_before)
        return static_cast<std::uint8_t>(run_time::device_error_base + (dos_critical_error & 0xFF));
    return static_cast<std::uint8_t>(r.ax());
}

// One DOS file service; a failure is the run time's error at `where`.
void file_call(registers& r, check_site where) {
    const std::uint16_t criticals = dos_critical_errors;
    dos::interrupt_21(r);
    if (r.carry())
        runtime_error(failure_code(r, criticals), where);
}

void check_open(const Fichier& fichier, check_site where) {
    if (!fichier.ouvert)
        runtime_error(run_time::file_not_open, where);
}

std::uint32_t seek(Fichier& fichier, std::uint8_t method, std::uint32_t offset, check_site where) {
    registers r;
    r.eax = 0x4200u | method;
    r.ebx = fichier.handle;
    r.ecx = offset >> 16;
    r.edx = offset & 0xFFFF;
    file_call(r, where);
    return ((r.edx & 0xFFFF) << 16) | (r.eax & 0xFFFF);
}

}  // namespace

std::uint8_t DosOuvreFichier(Fichier& fichier, const Chaine& nom, std::uint8_t mode) {
    fichier.nom = nom;
    char asciiz[80] = {};
    const std::uint8_t n = nom.longueur() < 79 ? nom.longueur() : 79;
    std::memcpy(asciiz, nom.donnees(), n);
    registers r;
    r.eax = 0x3D00u | mode;
    r.ds = dos::segment_of(asciiz);
    r.edx = dos::offset_of(asciiz);
    const std::uint16_t criticals = dos_critical_errors;
    dos::interrupt_21(r);
    if (r.carry())
        return failure_code(r, criticals);
    fichier.handle = r.ax();
    fichier.ouvert = true;
    return 0;
}

void DosLitFichier(Fichier& fichier, void* tampon, std::uint16_t nombre) {
    check_open(fichier, run_time::site_read);
    // A block of up to 64 KB seen from a segment whose offset is 0..15 could
    // pass the end of that segment: the read goes in pieces of at most 32 KB.
    auto* vers = static_cast<std::uint8_t*>(tampon);
    std::uint32_t reste = nombre;
    while (reste != 0) {
        const std::uint16_t morceau = reste < 0x8000 ? static_cast<std::uint16_t>(reste) : 0x8000;
        registers r;
        r.eax = 0x3F00;
        r.ebx = fichier.handle;
        r.ecx = morceau;
        r.ds = dos::segment_of(vers);
        r.edx = dos::offset_of(vers);
        file_call(r, run_time::site_read);
        if (r.ax() < morceau)
            runtime_error(run_time::read_past_end, run_time::site_read);
        vers += morceau;
        reste -= morceau;
    }
}

void DosPlaceFichier(Fichier& fichier, std::uint32_t position) {
    check_open(fichier, run_time::site_seek);
    seek(fichier, 0, position, run_time::site_seek);
}

std::uint32_t DosTailleFichier(Fichier& fichier) {
    check_open(fichier, run_time::site_size);
    const std::uint32_t ici = seek(fichier, 1, 0, run_time::site_size);
    const std::uint32_t fin = seek(fichier, 2, 0, run_time::site_size);
    seek(fichier, 0, ici, run_time::site_size);
    return fin;
}

std::uint32_t DosPositionFichier(Fichier& fichier) {
    check_open(fichier, run_time::site_position);
    return seek(fichier, 1, 0, run_time::site_position);
}

void DosFermeFichier(Fichier& fichier) {
    check_open(fichier, run_time::site_close);
    registers r;
    r.eax = 0x3E00;
    r.ebx = fichier.handle;
    // DOS frees the handle whatever the outcome.
    fichier.ouvert = false;
    file_call(r, run_time::site_close);
}

// The heap: from the end of the zeroed data to the end of the block DOS gave
// the program. Blocks are taken one after another; the free memory is what
// lies past the last block still taken.
namespace {
struct heap_block {
    std::uint8_t* address = nullptr;
    std::uint32_t bytes = 0;
};
constexpr int heap_block_count = 8;
heap_block heap_blocks[heap_block_count];
int heap_blocks_taken = 0;

std::uint8_t* heap_end() {
    const auto* psp = dos::at_linear(std::uint32_t{dos_psp_segment} * 16);
    std::uint16_t top = 0;
    std::memcpy(&top, psp + 2, 2);
    return dos::at_linear(std::uint32_t{top} * 16);
}
std::uint8_t* heap_next() {
    std::uint8_t* next = __heap_start;
    for (int i = 0; i < heap_blocks_taken; ++i)
        if (heap_blocks[i].address + heap_blocks[i].bytes > next)
            next = heap_blocks[i].address + heap_blocks[i].bytes;
    return next;
}
}  // namespace

std::uint32_t MemoireLibre() {
    std::uint8_t* next = heap_next();
    std::uint8_t* end = heap_end();
    return end > next ? static_cast<std::uint32_t>(end - next) : 0;
}

void* AlloueMemoire(std::uint32_t octets) {
    if (octets > MemoireLibre() || heap_blocks_taken == heap_block_count)
        runtime_error(run_time::heap_overflow, run_time::site_allocate);
    // A block of 0 bytes still gets an address of its own: one byte is kept.
    std::uint8_t* at = heap_next();
    heap_block& b = heap_blocks[heap_blocks_taken++];
    b.address = at;
    b.bytes = octets == 0 ? 1 : octets;
    return b.address;
}

void LibereMemoire(void* bloc, std::uint32_t) {
    for (int i = 0; i < heap_blocks_taken; ++i) {
        if (heap_blocks[i].address == bloc) {
            heap_blocks[i] = heap_blocks[--heap_blocks_taken];
            return;
        }
    }
    runtime_error(run_time::invalid_pointer, run_time::site_free);
}

void TermineProgramme(std::uint8_t code) {
    dos::exit_program(code);
}
