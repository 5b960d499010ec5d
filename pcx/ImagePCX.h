// PCX pictures (version 5, run-length encoded, 8 bits with a palette or 24 bits
// in three planes), drawn line by line through the block writer.
#pragma once

#include <array>
#include <cstdint>

#include "platform/chaine.h"

namespace ImagePCX {

#pragma pack(push, 1)
struct EntetePCXT {
    std::uint8_t Manufacturer;   // 0
    std::uint8_t Version;        // 1
    std::uint8_t Encoding;       // 2
    std::uint8_t BitsPerPixel;   // 3
    std::uint16_t Xmin, Ymin, Xmax, Ymax;  // 4..11
    std::uint16_t HDpi, VDpi;    // 12..15
    std::uint8_t Colormap[48];   // 16..63
    std::uint8_t Reserved;       // 64
    std::uint8_t NPlanes;        // 65
    std::uint16_t BytesPerLine;  // 66
    std::uint16_t PaletteInfo;   // 68
    std::uint16_t HscreenSize, VscreenSize;  // 70..73
    std::uint8_t Filler[54];     // 74..127
};
#pragma pack(pop)
static_assert(sizeof(EntetePCXT) == 128);

extern EntetePCXT EntetePCX;
extern std::array<std::uint8_t, 29184> LignePCX;
// Pixels per line: Xmax + 1 rounded up to even, also the bytes of each plane
// of a line in the file.
extern std::uint16_t LongueurLigne;

void Initialise();  // nothing to do
void AfficheImagePCX(std::int16_t x, std::int16_t y, Chaine nom);

}  // namespace ImagePCX
