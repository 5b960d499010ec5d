// The PC operations the tester's modules use, named as the tester names them.
// Each one is a single hardware access or BIOS/DOS service on the current
// emulated machine (platform::current()). This header is the seam: the
// modules include it and chaine.h, nothing else of the platform (driver_state.h
// comes with it).
#pragma once

#include <array>
#include <cstdint>

#include "platform/chaine.h"
#include "platform/driver_state.h"

// ---- Video hardware and video BIOS ----

// INT 10h AH=00h: 03h is 80x25 colour text (screen cleared, cursor at 0,0),
// 13h is 320x200 with 256 colours.
void BiosModeVideo(std::uint8_t mode);
// INT 10h AX=1130h BH=03h: the 8x8 ROM font, 256 glyphs of 8 bytes, bit 7 leftmost.
const std::uint8_t* BiosPoliceRom();

// VBE functions; each returns the status word (AX).
std::uint16_t VbeInfoControleur(std::uint8_t* bloc512);                      // 4F00h
std::uint16_t VbeInfoMode(std::uint16_t mode, std::uint8_t* bloc256);        // 4F01h
std::uint16_t VbeChoisitMode(std::uint16_t mode);                            // 4F02h
std::uint16_t VbeModeCourant(std::uint16_t& mode);                           // 4F03h
std::uint16_t VbeFenetreLit(std::uint8_t fenetre, std::uint16_t& position);  // 4F05h BH=01h
// Far call to WinFuncPtr with BH=00h: the window shows that position. The
// pointer is the ModeInfoBlock's; a null pointer moves nothing.
void VbeFenetreFixe(std::uint32_t win_func_ptr, std::uint8_t fenetre, std::uint16_t position);
// INT 10h AX=4F05h BH=00h: the same move through the BIOS interrupt, for a
// mode whose information gives no direct window function.
std::uint16_t VbeFenetreFixeBios(std::uint8_t fenetre, std::uint16_t position);

// Port I/O to the VGA registers (3C6h..3C9h DAC, 3D4h/3D5h CRTC, 3DAh status).
void EcritPort(std::uint16_t port, std::uint8_t valeur);
std::uint8_t LitPort(std::uint16_t port);
// DAC: FFh to 3C6h, index to 3C8h, 3 x n bytes to 3C9h.
void DacEcrit(std::uint8_t index, std::uint16_t nombre, const std::uint8_t* couleurs);
// DAC: FFh to 3C6h, index to 3C7h, three reads of 3C9h.
void DacLit(std::uint8_t index, std::uint8_t& rouge, std::uint8_t& vert, std::uint8_t& bleu);
// Input status register 3DAh; bit 3 is 1 during vertical retrace.
std::uint8_t LitEtatEntree();
// CRTC 0Eh/0Fh through 3D4h: the text cursor on that cell.
void CurseurCrtc(std::uint16_t cellule);

// Memory shared with the display.
std::uint8_t* MemoireGraphique();  // A000:0000, 64 KB
std::uint8_t* MemoireTexte();      // B800:0000
std::uint8_t* CurseurBios();       // 0040:0050 column, 0040:0051 row (page 0)
// A far pointer (segment:offset) of the BIOS's tables, e.g. VideoModePtr.
const std::uint8_t* MemoireReelle(std::uint32_t pointeur_lointain);

// ---- Keyboard BIOS, interrupts, game port ----

bool BiosToucheDispo();                                           // INT 16h AH=01h
void BiosLitTouche(std::uint8_t& scan, std::uint8_t& caractere);  // INT 16h AH=00h
void MasqueInterruptions();                                       // CLI
void AutoriseInterruptions();                                     // STI
void DeclenchePortJeu();                                          // OUT 200h, 00h
std::uint8_t LitPortJeu();                                        // IN 200h

// ---- DOS ----

// The run time's untyped file, opened with 1-byte records.
struct Fichier {
    std::uint16_t handle = 0;
    bool ouvert = false;
    Chaine nom;
};

// INT 21h AH=3Dh on the first 79 characters of the name with the open mode byte;
// returns 0, or the DOS error code (2 not found, 3 path not found, 5 access denied, ...).
std::uint8_t DosOuvreFichier(Fichier& fichier, const Chaine& nom, std::uint8_t mode);
// The others never return on failure: they print the run time's
// "Runtime error NNN at SSSS:OOOO." line and end the program with that code.
void DosLitFichier(Fichier& fichier, void* tampon, std::uint16_t nombre);  // short read: 100
void DosPlaceFichier(Fichier& fichier, std::uint32_t position);
std::uint32_t DosTailleFichier(Fichier& fichier);
std::uint32_t DosPositionFichier(Fichier& fichier);
void DosFermeFichier(Fichier& fichier);

// The heap: the total of its free space, and one block taken and given back.
// A failed allocation ends the program with runtime error 203.
std::uint32_t MemoireLibre();
void* AlloueMemoire(std::uint32_t octets);
void LibereMemoire(void* bloc, std::uint32_t octets);

// INT 21h AH=4Ch: the program ends with this exit code. Never returns.
[[noreturn]] void TermineProgramme(std::uint8_t code);

// ---- What the driver tells the host ----
// Not PC operations: the game-port driver hands its state over after every
// sample and every configuration (driver_state.h), so that a host can trace
// what the driver sees.
namespace platform {
// After a sample: the state and, for the host, the time of the port trigger.
void driver_sampled(const driver_state& s);
// After a configuration.
void driver_configured(const driver_state& s);
}  // namespace platform
