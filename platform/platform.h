// The PC operations the tester's modules use, named as the tester names them.
// Each one is a single hardware access or BIOS/DOS service on the current
// emulated machine (platform::current()). This header is the seam: the
// modules include it and chaine.h, nothing else of the platform.
#pragma once

#include <array>
#include <cstdint>

#include "platform/chaine.h"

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
inline std::uint8_t LitPortJeu();                                 // IN 200h, below

namespace platform {
// The game port's reads that need nothing but counting: the next `left` reads
// all give `byte`, no timer falls and the host need not hear of them yet. The
// current machine's port keeps it up to date; any other read goes the long
// way, through the machine.
struct game_port_quick_reads {
    std::uint32_t left = 0;
    std::uint8_t byte = 0xFF;
};
// The current machine's (never null: with no machine, one that is always spent).
extern game_port_quick_reads* current_quick_reads;
[[gnu::cold, gnu::noinline]] std::uint8_t read_game_port_the_long_way();
}  // namespace platform

// A read is a few instructions here when the port can serve it quickly.
inline std::uint8_t LitPortJeu() {
    platform::game_port_quick_reads& q = *platform::current_quick_reads;
    if (q.left != 0) [[likely]] {
        --q.left;
        return q.byte;
    }
    return platform::read_game_port_the_long_way();
}

namespace platform {
// The driver's timing loop reads the port tens of thousands of times per
// sample. Its reads go through one of these, made after the trigger: it takes
// the quick reads once and serves them from its own copy, which the compiler
// keeps in registers, so that a read costs a decrement and a test. The copy
// goes back to the port before every read the long way, and `finish` hands
// the rest back; between the two no other operation may touch the machine.
// A read the long way that throws (the host ending the run) leaves nothing to
// hand back: the port was told of every read before it.
class game_port_reader {
  public:
    game_port_reader() : quick_(current_quick_reads), left_(quick_->left), byte_(quick_->byte) {}
    game_port_reader(const game_port_reader&) = delete;
    game_port_reader& operator=(const game_port_reader&) = delete;

    std::uint8_t read() {
        if (left_ != 0) [[likely]] {
            --left_;
            return byte_;
        }
        return read_the_long_way();
    }
    // The reads not made go back to the port; the reader is done with.
    void finish() { quick_->left = left_; }

  private:
    std::uint8_t read_the_long_way() {
        quick_->left = 0;  // every quick read was made
        const std::uint8_t b = read_game_port_the_long_way();
        left_ = quick_->left;
        byte_ = quick_->byte;
        return b;
    }

    game_port_quick_reads* quick_;
    std::uint32_t left_;
    std::uint8_t byte_;
};
}  // namespace platform

// IN 200h in a loop that holds a reader.
inline std::uint8_t LitPortJeu(platform::game_port_reader& lecteur) {
    return lecteur.read();
}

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
// sample and every configuration, so that a host can trace what the driver
// sees. The machine passes it to its host, which ignores it unless it traces.
namespace platform {
struct driver_axis {
    std::uint16_t raw = 0;       // Brut
    std::uint16_t min = 0;       // Mini
    std::uint16_t max = 0;       // Maxi
    std::uint16_t span = 0;      // Etendue
    std::int16_t value = 0;      // Valeur
    std::uint8_t scale = 0;      // Echelle
    std::uint8_t dead_zone = 0;  // ZoneMorte
};
struct driver_state {
    std::uint8_t type = 0;                            // TypeManette
    std::uint8_t axes = 0;                            // NbAxes
    std::uint8_t axis_mask = 0;                       // MasqueAxes
    std::uint8_t port_byte = 0;                       // OctetPort
    std::array<driver_axis, 4> axis{};                // axes 1..4
    std::uint8_t buttons = 0;                         // NbBoutons
    std::array<std::uint8_t, 8> button{};             // buttons 1..8, 1 while pressed
    std::uint8_t hats = 0;                            // NbPov
    std::uint8_t hat_mode = 0;                        // ModePov
    std::array<std::array<std::int8_t, 2>, 2> hat{};  // hats 1..2, x and y
    std::uint16_t hat_step = 0;                       // PasPov
};
// After a sample: the state and, for the host, the time of the port trigger.
void driver_sampled(const driver_state& s);
// After a configuration.
void driver_configured(const driver_state& s);
}  // namespace platform
