// Drawing on the frame of the 320x200 mode with 256 colours: one palette
// index per pixel, rows of 320 bytes from the top-left corner, 64000 bytes at
// A000h:0000. Frame offsets are 16-bit, as a real-mode offset into segment
// A000h is, so every address wraps modulo 65536 and stays inside the 64 KB
// window; the primitives neither check nor clip, and their callers keep what
// they draw inside the frame.
#include "draw/Dessin.h"

#include <array>
#include <cstring>

#include "draw/PoliceRom.h"
#include "platform/platform.h"

namespace Dessin {

namespace {

struct AdresseLointaine {
    std::uint16_t Segment = 0;
    std::uint16_t Decalage = 0;
};

// The frame, as a segment and an offset. Only the address is kept: the host
// bytes behind segment A000h are asked for at each operation (MemoireGraphique),
// so nothing here outlives the machine it was drawn on.
AdresseLointaine Ecran;

constexpr int LargeurEcran = 320;
constexpr int HauteurEcran = 200;
constexpr std::uint32_t TailleFenetre = 0x10000;

// Offset in the window of frame offset `position`, wrapped as a 16-bit offset.
std::uint16_t Decalage(std::uint32_t position) {
    return static_cast<std::uint16_t>(Ecran.Decalage + position);
}

// The 16-bit frame offset of (x, y), without any bounds check: a negative x
// lands near the end of the row above, a row past 204 wraps to the top.
std::uint16_t DecalagePixel(std::int16_t x, std::int16_t y) {
    return Decalage(static_cast<std::uint32_t>(y * LargeurEcran + x));
}

// `mots` 32-bit stores of `motif` from window offset p upwards. A store that
// would straddle offset FFFFh is done byte by byte and wraps to offset 0, so
// the fill never leaves the 64 KB window.
void EcritMots(std::uint8_t* fenetre, std::uint16_t& p, std::uint32_t mots, std::uint32_t motif) {
    while (mots != 0) {
        std::uint32_t avant_fin = (TailleFenetre - p) / 4;
        if (avant_fin == 0) {
            for (int b = 0; b < 4; ++b) {
                fenetre[p] = static_cast<std::uint8_t>(motif);
                p = static_cast<std::uint16_t>(p + 1);
            }
            --mots;
            continue;
        }
        std::uint32_t n = mots < avant_fin ? mots : avant_fin;
        std::uint8_t* d = fenetre + p;
        for (std::uint32_t i = 0; i < n; ++i)
            std::memcpy(d + 4 * i, &motif, 4);
        p = static_cast<std::uint16_t>(p + 4 * n);
        mots -= n;
    }
}

constexpr std::uint32_t Motif(std::uint8_t couleur) {
    return 0x01010101u * couleur;
}

// For each glyph row, its eight pixels as bytes: FFh where the bit is set,
// leftmost pixel (bit 7) first in memory.
struct MasquesRangee {
    std::array<std::array<std::uint8_t, 8>, 256> octets{};
    constexpr MasquesRangee() {
        for (int bits = 0; bits < 256; ++bits)
            for (int b = 0; b < 8; ++b)
                octets[static_cast<std::size_t>(bits)][static_cast<std::size_t>(b)] =
                    (bits & (0x80 >> b)) != 0 ? 0xFF : 0x00;
    }
};
constexpr MasquesRangee Masques{};

// One glyph row of eight pixels at d, in one 64-bit load and store.
void RangeeHuit(std::uint8_t* d, std::uint8_t bits, std::uint64_t encre8, std::uint64_t fond8,
                bool avec_fond) {
    std::uint64_t masque = 0;
    std::memcpy(&masque, Masques.octets[bits].data(), 8);
    std::uint64_t pixels = fond8;
    if (!avec_fond)
        std::memcpy(&pixels, d, 8);
    pixels = (pixels & ~masque) | (encre8 & masque);
    std::memcpy(d, &pixels, 8);
}

// One line of text: the first n characters of `texte`, in 8x8 cells from
// column `colonne` of row `ligne`. Pixels outside the 320x200 frame are left
// out, so a line that passes an edge of the frame writes nothing beyond it
// (the callers keep their texts inside the frame, where this changes nothing).
void DessineLigne(int colonne, int ligne, const Chaine& texte, int n, std::uint8_t encre,
                  std::uint8_t fond, bool avec_fond) {
    if (ligne >= HauteurEcran || ligne + 8 <= 0)
        return;
    std::uint8_t* fenetre = MemoireGraphique();
    const std::uint8_t* police = PoliceRom::Police8x8;
    const std::uint64_t encre8 = 0x0101010101010101u * encre;
    const std::uint64_t fond8 = 0x0101010101010101u * fond;
    for (int k = 0; k < n; ++k) {
        const int c0 = colonne + 8 * k;
        if (c0 >= LargeurEcran)
            break;
        if (c0 + 8 <= 0)
            continue;
        // Codes 80h..FFh index the upper half of the table, 400h..7FFh.
        const std::uint8_t* glyphe = police + 8u * texte[static_cast<std::size_t>(k) + 1];
        const bool cellule_entiere = c0 >= 0 && c0 + 8 <= LargeurEcran;
        for (int r = 0; r < 8; ++r) {
            const int y = ligne + r;
            if (y < 0 || y >= HauteurEcran)
                continue;
            const std::uint8_t bits = glyphe[r];
            const std::uint16_t debut = Decalage(static_cast<std::uint32_t>(y * LargeurEcran));
            const std::uint32_t o = static_cast<std::uint16_t>(debut + c0);
            // A row wholly inside the frame that does not wrap at FFFFh: all at once.
            if (cellule_entiere && o + 8 <= TailleFenetre) {
                RangeeHuit(fenetre + o, bits, encre8, fond8, avec_fond);
                continue;
            }
            for (int b = 0; b < 8; ++b) {
                const int x = c0 + b;
                if (x < 0 || x >= LargeurEcran)
                    continue;
                std::uint8_t& pixel = fenetre[static_cast<std::uint16_t>(debut + x)];
                if (bits & (0x80u >> b)) {
                    pixel = encre;
                } else if (avec_fond) {
                    pixel = fond;
                }
            }
        }
    }
}

void Ecrit(std::int16_t x, std::int16_t y, Chaine texte, std::uint8_t encre, std::uint8_t fond,
           bool avec_fond) {
    int ligne = y;
    if (y < 0) {
        const int longueur = texte.longueur();
        ligne = (x < 0 && longueur > 40) ? (HauteurEcran - 8 * (longueur / 40)) / 2 : 96;
    }
    while (!texte.vide()) {
        const int longueur = texte.longueur();
        int n = 0;
        // Signed: a negative x widens the room by -x pixels.
        if (8 * longueur <= LargeurEcran - x) {
            n = longueur;
        } else {
            int place = x < 0 ? 40 : (LargeurEcran - x) / 8;
            // An x above 312 leaves room for no whole character; one per line
            // keeps the text shrinking, so the loop ends.
            if (place < 1)
                place = 1;
            // Backwards from position `place` itself for a space: a word that
            // ends exactly there still goes to the next line (deliberate).
            int i = place;
            while (texte[static_cast<std::size_t>(i)] != ' ' && i != 1)
                --i;
            n = i > 1 ? i - 1 : place;
        }
        const int colonne = x >= 0 ? x : (LargeurEcran - 8 * n) / 2;
        DessineLigne(colonne, ligne, texte, n, encre, fond, avec_fond);
        ligne += 8;
        // Exactly one space is dropped at a break; a second one begins the next line.
        if (texte[static_cast<std::size_t>(n) + 1] == ' ')
            ++n;
        texte.supprime(1, n);
    }
}

}  // namespace

void Initialise() {
    Ecran.Segment = 0xA000;
    Ecran.Decalage = 0;
}

void PosePixel(std::int16_t x, std::int16_t y, std::uint8_t couleur) {
    MemoireGraphique()[DecalagePixel(x, y)] = couleur;
}

std::uint8_t LitPixel(std::int16_t x, std::int16_t y) {
    return MemoireGraphique()[DecalagePixel(x, y)];
}

// count div 4 stores of 32 bits, then count mod 4 single bytes.
void RemplitLigne(std::uint16_t position, std::uint16_t nombre, std::uint8_t couleur) {
    std::uint8_t* fenetre = MemoireGraphique();
    std::uint16_t p = Decalage(position);
    EcritMots(fenetre, p, nombre / 4u, Motif(couleur));
    for (std::uint16_t k = nombre % 4u; k != 0; --k) {
        fenetre[p] = couleur;
        p = static_cast<std::uint16_t>(p + 1);
    }
}

void RemplitRectangle(std::int16_t x, std::int16_t y, std::uint16_t largeur, std::uint16_t hauteur,
                      std::uint8_t couleur) {
    std::uint16_t position = static_cast<std::uint16_t>(y * LargeurEcran + x);
    for (std::uint16_t ligne = 0; ligne < hauteur; ++ligne) {
        RemplitLigne(position, largeur, couleur);
        position = static_cast<std::uint16_t>(position + LargeurEcran);
    }
}

void RecolorieRectangle(std::int16_t x, std::int16_t y, std::uint16_t largeur,
                        std::uint16_t hauteur, std::uint8_t ancienne, std::uint8_t nouvelle) {
    // An empty box returns before the frame is even looked at.
    if (largeur == 0 || hauteur == 0)
        return;
    std::uint8_t* fenetre = MemoireGraphique();
    std::uint16_t p = DecalagePixel(x, y);
    for (std::uint16_t ligne = 0; ligne < hauteur; ++ligne) {
        // Each pixel is looked at once, left to right.
        if (p + static_cast<std::uint32_t>(largeur) <= TailleFenetre) {
            std::uint8_t* d = fenetre + p;
            // Rewriting a pixel with its own colour changes nothing, and lets
            // the compiler recolour many pixels at once.
            for (std::uint16_t c = 0; c < largeur; ++c)
                d[c] = d[c] == ancienne ? nouvelle : d[c];
        } else {
            for (std::uint16_t c = 0; c < largeur; ++c) {
                std::uint8_t& pixel = fenetre[static_cast<std::uint16_t>(p + c)];
                if (pixel == ancienne)
                    pixel = nouvelle;
            }
        }
        p = static_cast<std::uint16_t>(p + LargeurEcran);
    }
}

// Exactly 16000 stores of 32 bits from offset 0: the 64000 bytes of the frame
// and not one beyond.
void EffaceEcran(std::uint8_t couleur) {
    std::uint16_t p = Decalage(0);
    EcritMots(MemoireGraphique(), p, 16000, Motif(couleur));
}

void EcritTexte(std::int16_t x, std::int16_t y, Chaine texte, std::uint8_t encre) {
    Ecrit(x, y, texte, encre, 0, false);
}

void EcritTexteFond(std::int16_t x, std::int16_t y, Chaine texte, std::uint8_t encre,
                    std::uint8_t fond) {
    Ecrit(x, y, texte, encre, fond, true);
}

}  // namespace Dessin
