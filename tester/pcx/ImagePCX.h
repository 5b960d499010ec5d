// PCX pictures (version 5, run-length encoded, 8 bits with a palette or 24 bits
// in three planes), drawn line by line through the block writer.
#pragma once

#include <array>
#include <cstdint>

#include "platform/chaine.h"

namespace ImagePCX {

#pragma pack(push, 1)
struct EntetePCXT {
    std::uint8_t Manufacturer = 0;                         // 0
    std::uint8_t Version = 0;                              // 1
    std::uint8_t Encoding = 0;                             // 2
    std::uint8_t BitsPerPixel = 0;                         // 3
    std::uint16_t Xmin = 0, Ymin = 0, Xmax = 0, Ymax = 0;  // 4..11
    std::uint16_t HDpi = 0, VDpi = 0;                      // 12..15
    std::uint8_t Colormap[48]{};                           // 16..63
    std::uint8_t Reserved = 0;                             // 64
    std::uint8_t NPlanes = 0;                              // 65
    std::uint16_t BytesPerLine = 0;                        // 66
    std::uint16_t PaletteInfo = 0;                         // 68
    std::uint16_t HscreenSize = 0, VscreenSize = 0;        // 70..73
    std::uint8_t Filler[54]{};                             // 74..127
};
#pragma pack(pop)
static_assert(sizeof(EntetePCXT) == 128);

extern EntetePCXT EntetePCX;
extern std::array<std::uint8_t, 29184> LignePCX;
// Pixels per line: Xmax + 1 rounded up to even, also the bytes of each plane
// of a line in the file.
extern std::uint16_t LongueurLigne;
// How the last picture's header was read: the pixels of each line given to
// the block writer, and the lines.
extern std::uint16_t PixelsDessines;
extern std::uint32_t NombreLignes;

void Initialise();  // nothing to do
void AfficheImagePCX(std::int16_t x, std::int16_t y, Chaine nom);
// The same picture from Tampon::FichierLecture, already open on it (and so
// already read whole by DOS), from its start; the file is left open. What
// AfficheImagePCX does without the open and the close, for timing the
// decoder apart from the host's file reads; `nom` only names the picture in
// the messages.
void AfficheImagePCXOuverte(std::int16_t x, std::int16_t y, Chaine nom);

}  // namespace ImagePCX
