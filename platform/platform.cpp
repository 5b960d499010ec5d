// The named PC operations, each a thin call into the current machine.
#include "platform/platform.h"

#include "platform/machine.h"

using platform::current;

void BiosModeVideo(std::uint8_t mode) {
    current().bios_set_mode(mode);
}

const std::uint8_t* BiosPoliceRom() {
    return current().font_8x8();
}

// The card fills all 512 bytes only if the caller put "VBE2" in front of the block and the card is
// version 2.0 or later; otherwise it fills 256. Without VBE the block stays untouched and 4F00h
// comes back.
std::uint16_t VbeInfoControleur(std::uint8_t* bloc512) {
    return current().vbe().controller_info(bloc512);
}
std::uint16_t VbeInfoMode(std::uint16_t mode, std::uint8_t* bloc256) {
    return current().vbe().mode_info(mode, bloc256);
}
std::uint16_t VbeChoisitMode(std::uint16_t mode) {
    return current().vbe().set_mode(mode);
}
std::uint16_t VbeModeCourant(std::uint16_t& mode) {
    return current().vbe().current_mode(mode);
}
std::uint16_t VbeFenetreLit(std::uint8_t fenetre, std::uint16_t& position) {
    return current().vbe().get_window(fenetre, position);
}
// The pointer's value only decides whether to move at all. Unlike VbeFenetreFixeBios, no status
// tells the caller that a window above 1 was ignored.
void VbeFenetreFixe(std::uint32_t win_func_ptr, std::uint8_t fenetre, std::uint16_t position) {
    // A far call through a null pointer would crash a real machine; the call is skipped.
    if (win_func_ptr == 0)
        return;
    current().vbe().window_function(fenetre, position);
}

std::uint16_t VbeFenetreFixeBios(std::uint8_t fenetre, std::uint16_t position) {
    return current().vbe().set_window(fenetre, position);
}

void EcritPort(std::uint16_t port, std::uint8_t valeur) {
    current().port_out(port, valeur);
}
std::uint8_t LitPort(std::uint16_t port) {
    return current().port_in(port);
}

void DacEcrit(std::uint8_t index, std::uint16_t nombre, const std::uint8_t* couleurs) {
    auto& m = current();
    m.port_out(0x3C6, 0xFF);
    m.port_out(0x3C8, index);
    // The DAC steps to the next index after three writes, so the index is sent once. The count is
    // in colours: 16 of them take 48 bytes.
    for (std::uint32_t i = 0; i < 3u * nombre; ++i)
        m.port_out(0x3C9, couleurs[i]);
}

void DacLit(std::uint8_t index, std::uint8_t& rouge, std::uint8_t& vert, std::uint8_t& bleu) {
    auto& m = current();
    m.port_out(0x3C6, 0xFF);
    m.port_out(0x3C7, index);
    // Successive reads of the one port give red, green, then blue, so these three lines must keep
    // their order.
    rouge = m.port_in(0x3C9);
    vert = m.port_in(0x3C9);
    bleu = m.port_in(0x3C9);
}

std::uint8_t LitEtatEntree() {
    return current().read_input_status();
}

// The cell counts characters, not bytes: row 12, column 40 of 80-column text is 1000 = 03E8h, so
// 0Eh gets 03h and 0Fh gets E8h.
void CurseurCrtc(std::uint16_t cellule) {
    // OUT DX, AX with DX = 3D4h writes the index (AL) then the data (AH).
    auto& m = current();
    m.port_out(0x3D4, 0x0E);
    m.port_out(0x3D5, static_cast<std::uint8_t>(cellule >> 8));
    m.port_out(0x3D4, 0x0F);
    m.port_out(0x3D5, static_cast<std::uint8_t>(cellule & 0xFF));
}

std::uint8_t* MemoireGraphique() {
    return current().graphics_window();
}
std::uint8_t* MemoireTexte() {
    return current().text_memory();
}
std::uint8_t* CurseurBios() {
    return current().bios_cursor();
}
const std::uint8_t* MemoireReelle(std::uint32_t pointeur_lointain) {
    std::uint32_t segment = pointeur_lointain >> 16;
    std::uint32_t offset = pointeur_lointain & 0xFFFF;
    // C000:0200 gives C0000h + 200h = C0200h; the 32-bit sum does not wrap at 1 MB.
    return current().real_memory(segment * 16 + offset);
}

bool BiosToucheDispo() {
    return current().key_waiting();
}
void BiosLitTouche(std::uint8_t& scan, std::uint8_t& caractere) {
    // One read supplies both halves, so scan code and character belong to the same key.
    platform::keystroke k = current().read_key();
    scan = k.scan;
    caractere = k.character;
}
void MasqueInterruptions() {
    current().disable_interrupts();
}
void AutoriseInterruptions() {
    current().enable_interrupts();
}
void DeclenchePortJeu() {
    current().trigger_game_port();
}
std::uint8_t LitPortJeu() {
    return current().read_game_port();
}

// Declared [[noreturn]], so the machine's terminate must exit or throw; a normal return here would
// be undefined behaviour.
void TermineProgramme(std::uint8_t code) {
    current().terminate(code);
}

namespace platform {
void driver_sampled(const driver_state& s) {
    current().driver_sampled(s);
}
void driver_configured(const driver_state& s) {
    current().driver_configured(s);
}
}  // namespace platform
