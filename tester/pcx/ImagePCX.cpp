// PCX pictures, ZSoft's format as the tester reads it:
//
//   0..127   header (EntetePCXT): Manufacturer 0Ah, Version 5, Encoding 1,
//            BitsPerPixel x NPlanes = 8 (one plane of palette indices) or
//            24 (three planes, red, green, blue, one byte a pixel each)
//   128..    run-length data, line after line, plane after plane. A byte of
//            C0h and above is a run: its low six bits count, the next byte is
//            the value; any other byte is itself.
//   end-768  for 8 bits, 256 colours of red, green, blue, 8 bits each.
//
// A line of a picture that starts at 0, 0 and holds BytesPerLine =
// LongueurLigne bytes a plane (every well-formed picture) is drawn whole:
// LongueurLigne pixels, so a picture of odd width shows the byte that evens
// its lines as one more column on the right. That column is deliberate; it is
// what the tester has always shown.
//
// A header that says otherwise (an origin other than 0, 0, or another
// BytesPerLine) is read as the writers of the format mean it: Xmax - Xmin + 1
// pixels a line, Ymax - Ymin + 1 lines, BytesPerLine bytes a plane (the width
// rounded up to even when BytesPerLine is too small to hold it), and only the
// width's pixels are drawn. That reading needs an end at or after the start
// and a line that fits the line buffer; a header that gives neither is read
// as a well-formed one is, from Xmax and Ymax alone, the evened length kept
// in 16 bits (Xmax of FFFEh or FFFFh gives lines of 0 pixels, which draw
// nothing). Only a line that this reading would not fit into the buffer is
// refused.
//
// A line fits when its decode, with the excess of a run, lies within
// LignePCX, and so does what the block writer of the current mode reads of
// it: one byte a pixel at 8 bits, three on the direct-colour modes, so that
// an 8-bit picture drawn on those is read three bytes a pixel, past its
// decoded line (what lies there is what earlier lines and pictures left).
#include "pcx/ImagePCX.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "draw/Palette.h"
#include "errors/Erreurs.h"
#include "files/Fichiers.h"
#include "files/Tampon.h"
#include "platform/chaine.h"
#include "platform/platform.h"
#include "vesa/Vesa2.h"

namespace ImagePCX {

EntetePCXT EntetePCX{};
std::array<std::uint8_t, 29184> LignePCX{};
std::uint16_t LongueurLigne = 0;
std::uint16_t PixelsDessines = 0;
std::uint32_t NombreLignes = 0;

namespace {

constexpr std::uint32_t TaillePalette = 768;
constexpr std::uint8_t OctetRepetition = 0xC0;
// A run can write this many bytes (depth 8) or pixels (depth 24) beyond the
// end of a line or plane: it starts on the last byte and counts up to 63.
constexpr std::uint32_t ExcesRepetition = 62;

constexpr Chaine ContexteOuverture = cp437("l'affichage d'une image PCX");
constexpr Chaine ContexteImage = cp437("l'affichage de l'image PCX '");
constexpr Chaine MessageFabricant =
    cp437("Cette image n'est pas au format Zsoft Paintbrush (.pcx)");
constexpr Chaine MessageVersion = cp437("Version de l'image non supportée (demandée : 3.0)");
constexpr Chaine MessageCompression = cp437("Compression inconnu");  // wording kept as shown
constexpr Chaine MessageProfondeur =
    cp437("Seules les images en 8 et 24 bits/pixel sont supportées");
// The picture would not fit the line buffer together with a run's excess.
constexpr Chaine MessageLargeur = cp437("Image trop large");

std::uint8_t Profondeur = 0;
std::uint32_t LongueurPlan = 0;  // bytes of one plane of a line in the file
std::uint16_t Decalage = 0;      // the picture's height less one, for the centring

// Bytes of the line buffer that the current mode's block writer reads for
// each pixel: a palette index at 8 bits, a blue, green, red triple on the
// direct-colour modes (whatever the picture's depth), none on a mode it does
// not draw.
std::uint32_t OctetsLusParPixel() {
    switch (Vesa2::InfoMode.BitsPerPixel) {
        case 8:
            return 1;
        case 15:
        case 16:
        case 24:
        case 32:
            return 3;
        default:
            return 0;
    }
}

// `nombre` pixels of one value, `pas` bytes apart.
void Remplit(std::uint8_t* sortie, std::uint8_t valeur, std::uint32_t nombre, std::uint32_t pas) {
    if (pas == 1) {
        std::memset(sortie, valeur, nombre);
        return;
    }
    for (std::uint32_t i = 0; i < nombre; ++i)
        sortie[i * pas] = valeur;
}

// One plane of a line: items read until `longueur` pixels are counted, pixel
// i at sortie[i x pas]. A byte of C0h and above is a run, its low six bits
// the count and the next byte the value; any other byte is one pixel. A run
// is written whole, past the end of the plane if it crosses it (the excess
// stays in the line buffer and is never drawn), and the next plane or line
// starts afresh.
//
// The bytes are taken in order, as LitOctet hands them out: straight from
// the current fill of the read buffer while an item lies whole in it, through
// LitOctet when one straddles two fills.
void DecodePlan(std::uint8_t* const sortie, const std::uint32_t longueur, const std::uint32_t pas) {
    std::uint32_t compte = 0;
    while (compte < longueur) {
        std::uint16_t disponibles = 0;
        const std::uint8_t* const octets = Tampon::Restants(disponibles);
        if (disponibles == 0) {
            // The data has ended: LitOctet gives 0 for ever, single pixels of
            // colour 0 up to the end of the plane.
            Remplit(sortie + compte * pas, 0, longueur - compte, pas);
            return;
        }
        if (disponibles == 1) {
            // The last byte of the fill: a run's value would come from the next.
            std::uint8_t octet = Tampon::LitOctet();
            std::uint32_t nombre = 1;
            if (octet >= OctetRepetition) {
                nombre = octet & 0x3Fu;
                octet = Tampon::LitOctet();
            }
            Remplit(sortie + compte * pas, octet, nombre, pas);
            compte += nombre;
            continue;
        }
        // Items up to the fill's last byte, which may be a count.
        std::uint32_t lus = 0;
        const std::uint32_t dernier = disponibles - 1u;
        while (compte < longueur && lus < dernier) {
            const std::uint8_t octet = octets[lus++];
            if (octet < OctetRepetition) {
                sortie[compte * pas] = octet;
                ++compte;
            } else {
                const std::uint32_t nombre = octet & 0x3Fu;
                Remplit(sortie + compte * pas, octets[lus++], nombre, pas);
                compte += nombre;
            }
        }
        Tampon::Consomme(static_cast<std::uint16_t>(lus));
    }
}

// Depth 8: one plane of palette indices.
void DecodeLigne8() {
    DecodePlan(LignePCX.data(), LongueurPlan, 1);
}

// Depth 24: three planes, red, green, blue, into blue, green, red triples;
// plane p fills byte 2 - p of every three.
void DecodeLigne24() {
    for (std::uint32_t plan = 0; plan < 3; ++plan)
        DecodePlan(LignePCX.data() + 2 - plan, LongueurPlan, 3);
}

// (resolution - size) div 2 in 16 bits; a picture larger than the mode, whose
// difference would wrap to a far position, is placed at 0.
std::int16_t Centre(std::uint16_t resolution, std::uint32_t taille) {
    if (taille > resolution)
        return 0;
    return static_cast<std::int16_t>((resolution - taille) / 2);
}

}  // namespace

void Initialise() {}

namespace {

// The picture from the open file, read from where it stands (its start):
// header, lines, palette. Leaves the file open and the read buffer taken.
void Dessine(std::int16_t x, std::int16_t y, const Chaine& nom) {
    Fichier& fichier = Tampon::FichierLecture;
    DosLitFichier(fichier, &EntetePCX, sizeof(EntetePCX));
    Profondeur = static_cast<std::uint8_t>(EntetePCX.BitsPerPixel * EntetePCX.NPlanes);

    const Chaine contexte = ContexteImage + nom + cp437("'");
    if (EntetePCX.Manufacturer != 10)
        Erreurs::ErreurFatale(contexte, MessageFabricant);
    if (EntetePCX.Version != 5)
        Erreurs::ErreurFatale(contexte, MessageVersion);
    if (EntetePCX.Encoding != 1)
        Erreurs::ErreurFatale(contexte, MessageCompression);
    if (Profondeur != 8 && Profondeur != 24)
        Erreurs::ErreurFatale(contexte, MessageProfondeur);

    // Xmax + 1 evened, in 16 bits: FFFEh and FFFFh wrap to 0.
    const std::uint32_t xmax = EntetePCX.Xmax;
    LongueurLigne = static_cast<std::uint16_t>((xmax & 1u) != 0 ? xmax + 1 : xmax + 2);
    // A reading of `plan` bytes a plane, `pixels` of them drawn, fits when the
    // decode, a run's excess included, and what the mode's writer reads of
    // the line both stay within the line buffer.
    const std::uint32_t octets_par_pixel = Profondeur == 8 ? 1 : 3;
    const std::uint32_t octets_lus = OctetsLusParPixel();
    const auto tient = [&](std::uint32_t plan, std::uint32_t pixels) {
        return octets_par_pixel * (plan + ExcesRepetition) <= LignePCX.size() &&
               octets_lus * pixels <= LignePCX.size();
    };
    std::uint32_t largeur = LongueurLigne;
    bool comme_ecrit = false;
    if ((EntetePCX.Xmin != 0 || EntetePCX.Ymin != 0 || EntetePCX.BytesPerLine != LongueurLigne) &&
        EntetePCX.Xmax >= EntetePCX.Xmin && EntetePCX.Ymax >= EntetePCX.Ymin) {
        const std::uint32_t pixels = xmax - EntetePCX.Xmin + 1u;
        const std::uint32_t plan =
            EntetePCX.BytesPerLine >= pixels ? EntetePCX.BytesPerLine : pixels + (pixels & 1u);
        if (tient(plan, pixels)) {
            comme_ecrit = true;
            largeur = pixels;
            LongueurPlan = plan;
            NombreLignes = EntetePCX.Ymax - EntetePCX.Ymin + 1u;
            Decalage = static_cast<std::uint16_t>(EntetePCX.Ymax - EntetePCX.Ymin);
        }
    }
    if (!comme_ecrit) {
        LongueurPlan = LongueurLigne;
        NombreLignes = EntetePCX.Ymax + 1u;
        Decalage = EntetePCX.Ymax;
        if (!tient(LongueurPlan, LongueurLigne))
            Erreurs::ErreurFatale(contexte, MessageLargeur);
    }
    PixelsDessines = static_cast<std::uint16_t>(largeur);

    if (x < 0)
        x = Centre(Vesa2::InfoMode.XResolution, largeur);
    if (y < 0)
        y = Centre(Vesa2::InfoMode.YResolution, Decalage);

    if (Profondeur == 8)
        Tampon::AlloueTampon(static_cast<std::int32_t>(DosTailleFichier(fichier) - TaillePalette));
    else
        Tampon::AlloueTampon(-1);

    for (std::uint32_t ligne = 0; ligne < NombreLignes; ++ligne) {
        if (Profondeur == 8)
            DecodeLigne8();
        else
            DecodeLigne24();
        Vesa2::EcritBlocVesa(static_cast<std::uint16_t>(x), static_cast<std::uint16_t>(y + ligne),
                             PixelsDessines, LignePCX.data());
    }

    if (Profondeur == 8) {
        DosPlaceFichier(fichier, DosTailleFichier(fichier) - TaillePalette);
        DosLitFichier(fichier, LignePCX.data(), TaillePalette);
        // 8-bit components to the DAC's 6 bits.
        for (std::uint32_t i = 0; i < TaillePalette; ++i)
            LignePCX[i] = static_cast<std::uint8_t>(LignePCX[i] >> 2);
        Palette::FixePalette(LignePCX.data(), 0, 256);
    }
}

}  // namespace

void AfficheImagePCX(std::int16_t x, std::int16_t y, Chaine nom) {
    Fichier& fichier = Tampon::FichierLecture;
    std::uint8_t code = Fichiers::OuvreFichier(fichier, 0, nom, cp437("pcx"));
    Fichiers::VerifieFichier(code, ContexteOuverture, nom);
    Dessine(x, y, nom);
    DosFermeFichier(fichier);
    Tampon::LibereTampon();
}

void AfficheImagePCXOuverte(std::int16_t x, std::int16_t y, Chaine nom) {
    DosPlaceFichier(Tampon::FichierLecture, 0);
    Dessine(x, y, nom);
    Tampon::LibereTampon();
}

}  // namespace ImagePCX
