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
    std::uint16_t ModeAttributes;  // 00h
    std::uint8_t WinAAttributes;   // 02h
    std::uint8_t WinBAttributes;   // 03h
    std::uint16_t WinGranularity;  // 04h, KB
    std::uint16_t WinSize;         // 06h
    std::uint16_t WinASegment;     // 08h
    std::uint16_t WinBSegment;     // 0Ah
    std::uint32_t WinFuncPtr;      // 0Ch, segment:offset
    std::uint16_t BytesPerScanLine;  // 10h
    std::uint16_t XResolution;     // 12h
    std::uint16_t YResolution;     // 14h
    std::uint8_t XCharSize;        // 16h
    std::uint8_t YCharSize;        // 17h
    std::uint8_t NumberOfPlanes;   // 18h
    std::uint8_t BitsPerPixel;     // 19h
    std::uint8_t NumberOfBanks;    // 1Ah
    std::uint8_t MemoryModel;      // 1Bh
    std::uint8_t BankSize;         // 1Ch
    std::uint8_t NumberOfImagePages;  // 1Dh
    std::uint8_t Reserved;         // 1Eh
    std::uint8_t Reste[225];       // 1Fh..FFh
};
// VbeInfoBlock (VBE function 00h), 512 bytes.
struct InfoVesaT {
    std::uint8_t VbeSignature[4];  // 00h
    std::uint16_t VbeVersion;      // 04h, high byte major
    std::uint32_t OemStringPtr;    // 06h
    std::uint32_t Capabilities;    // 0Ah
    std::uint32_t VideoModePtr;    // 0Eh, segment:offset
    std::uint16_t TotalMemory;     // 12h, 64 KB units
    std::uint8_t Reste[492];       // 14h..1FFh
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

void EcritBlocVesa(std::uint16_t x, std::uint16_t y, std::uint16_t nombre, const std::uint8_t* source);
void EcritBloc8(std::uint16_t x, std::uint16_t y, std::uint16_t nombre, const std::uint8_t* source);
void EcritBloc15(std::uint16_t x, std::uint16_t y, std::uint16_t nombre, const std::uint8_t* source);
void EcritBloc16(std::uint16_t x, std::uint16_t y, std::uint16_t nombre, const std::uint8_t* source);
void EcritBloc24(std::uint16_t x, std::uint16_t y, std::uint16_t nombre, const std::uint8_t* source);
void EcritBloc32(std::uint16_t x, std::uint16_t y, std::uint16_t nombre, const std::uint8_t* source);

}  // namespace Vesa2
