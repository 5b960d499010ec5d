// VESA video: VBE status and its error screen, controller and mode information,
// mode search and switch, window set-up, the block writer, the retrace wait.
#pragma once

#include <array>
#include <cstdint>

#include "platform/chaine.h"

namespace Vesa2 {

// ModeInfoBlock (VBE function 01h), 256 bytes; fields at their published offsets.
#pragma pack(push, 1)
struct InfoModeT {
    std::uint16_t ModeAttributes = 0;     // 00h
    std::uint8_t WinAAttributes = 0;      // 02h
    std::uint8_t WinBAttributes = 0;      // 03h
    std::uint16_t WinGranularity = 0;     // 04h, KB
    std::uint16_t WinSize = 0;            // 06h
    std::uint16_t WinASegment = 0;        // 08h
    std::uint16_t WinBSegment = 0;        // 0Ah
    std::uint32_t WinFuncPtr = 0;         // 0Ch, segment:offset
    std::uint16_t BytesPerScanLine = 0;   // 10h
    std::uint16_t XResolution = 0;        // 12h
    std::uint16_t YResolution = 0;        // 14h
    std::uint8_t XCharSize = 0;           // 16h
    std::uint8_t YCharSize = 0;           // 17h
    std::uint8_t NumberOfPlanes = 0;      // 18h
    std::uint8_t BitsPerPixel = 0;        // 19h
    std::uint8_t NumberOfBanks = 0;       // 1Ah
    std::uint8_t MemoryModel = 0;         // 1Bh
    std::uint8_t BankSize = 0;            // 1Ch
    std::uint8_t NumberOfImagePages = 0;  // 1Dh
    std::uint8_t Reserved = 0;            // 1Eh
    std::uint8_t Reste[225]{};            // 1Fh..FFh
};
// VbeInfoBlock (VBE function 00h), 512 bytes.
struct InfoVesaT {
    std::uint8_t VbeSignature[4]{};  // 00h
    std::uint16_t VbeVersion = 0;    // 04h, high byte major
    std::uint32_t OemStringPtr = 0;  // 06h
    std::uint32_t Capabilities = 0;  // 0Ah
    std::uint32_t VideoModePtr = 0;  // 0Eh, segment:offset
    std::uint16_t TotalMemory = 0;   // 12h, 64 KB units
    std::uint8_t Reste[492]{};       // 14h..1FFh
};
#pragma pack(pop)
static_assert(sizeof(InfoModeT) == 256);
static_assert(sizeof(InfoVesaT) == 512);

extern std::uint16_t StatutVesa;
extern InfoVesaT InfoVesa;
extern InfoModeT InfoMode;
extern std::uint16_t ModeDepart;
extern std::uint8_t FenetreLecture;
extern std::uint8_t FenetreEcriture;
extern std::uint8_t DecalageGranularite;
extern std::uint8_t BanqueEcriture;
extern std::array<std::uint8_t, 6416> TamponConversion;

// Start-up: reads the VBE information and settles a mode; may end the program.
void Initialise();

Chaine MessageVesa();
void VerifieVesa(const Chaine& contexte);
[[noreturn]] void ErreurVesa(const Chaine& contexte, const Chaine& message);

void LitInfoVesa();
void LitInfoMode(std::uint16_t mode);
std::uint16_t LitModeActuel();
std::uint16_t ChercheMode(std::uint16_t largeur, std::uint16_t hauteur, std::uint8_t bits);
void DefinitMode(std::uint16_t mode);
void LanceMode(std::uint16_t largeur, std::uint16_t hauteur, std::uint8_t bits);
void ModeTexte();
void AttendRetourVertical();

void PrepareMode(std::uint16_t mode);
bool CalculeGranularite();
std::uint16_t LitPositionFenetre(std::uint8_t fenetre);

void EcritBlocVesa(std::uint16_t x, std::uint16_t y, std::uint16_t nombre,
                   const std::uint8_t* source);
void EcritBloc8(std::uint16_t x, std::uint16_t y, std::uint16_t nombre, const std::uint8_t* source);
void EcritBloc15(std::uint16_t x, std::uint16_t y, std::uint16_t nombre,
                 const std::uint8_t* source);
void EcritBloc16(std::uint16_t x, std::uint16_t y, std::uint16_t nombre,
                 const std::uint8_t* source);
void EcritBloc24(std::uint16_t x, std::uint16_t y, std::uint16_t nombre,
                 const std::uint8_t* source);
void EcritBloc32(std::uint16_t x, std::uint16_t y, std::uint16_t nombre,
                 const std::uint8_t* source);

}  // namespace Vesa2
