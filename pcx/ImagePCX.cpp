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
// width's pixels are drawn.
#include "pcx/ImagePCX.h"

#include <bit>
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
// The end of the picture lies before its start.
constexpr Chaine MessageDimensions = cp437("Dimensions de l'image incorrectes");

// The three planes of a 24-bit line as they are decoded: the widest plane
// that LignePCX holds three times over, with a run's excess.
std::array<std::array<std::uint8_t, 29184 / 3>, 3> Plans{};

std::uint8_t Profondeur = 0;
std::uint32_t LongueurPlan = 0;    // bytes of one plane of a line in the file
std::uint16_t PixelsDessines = 0;  // pixels of a line given to the block writer
std::uint32_t NombreLignes = 0;
std::uint16_t Decalage = 0;  // the picture's height less one, for the centring

// Writes `nombre` copies of a value into one plane of the line, `Pas` bytes
// apart. Sixteen (depth 8) or four (depth 24) copies go out whatever the
// count: those past it are rewritten by what follows and stay within the
// excess of a run that the line buffer keeps.
template <std::uint32_t Pas>
inline void EcritRepetition(std::uint8_t* sortie, std::uint8_t valeur, std::uint32_t nombre) {
    if constexpr (Pas == 1) {
        std::uint64_t motif = valeur * 0x0101010101010101ull;
        std::memcpy(sortie, &motif, 8);
        std::memcpy(sortie + 8, &motif, 8);
        if (nombre > 16)
            std::memset(sortie, valeur, nombre);
    } else {
        sortie[0] = valeur;
        sortie[Pas] = valeur;
        sortie[2 * Pas] = valeur;
        sortie[3 * Pas] = valeur;
        for (std::uint32_t k = 4; k < nombre; ++k)
            sortie[k * Pas] = valeur;
    }
}

// Eight bytes into one plane, `Pas` bytes apart.
template <std::uint32_t Pas>
inline void EcritHuit(std::uint8_t* sortie, const std::uint8_t* octets) {
    if constexpr (Pas == 1) {
        std::memcpy(sortie, octets, 8);
    } else {
        for (std::uint32_t k = 0; k < 8; ++k)
            sortie[k * Pas] = octets[k];
    }
}

// How many of eight bytes, in file order, come before the first run byte
// (both top bits set); 8 when there is none.
inline std::uint32_t LitterauxEnTete(const std::uint8_t* octets) {
    std::uint64_t mot = 0;
    std::memcpy(&mot, octets, 8);
    std::uint64_t repetitions = mot & (mot << 1) & 0x8080808080808080ull;
    if (repetitions == 0)
        return 8;
    if constexpr (std::endian::native == std::endian::little)
        return static_cast<std::uint32_t>(std::countr_zero(repetitions)) / 8;
    else
        return static_cast<std::uint32_t>(std::countl_zero(repetitions)) / 8;
}

// One plane of a line: `longueur` pixels counted, one byte each, written
// `Pas` bytes apart from `sortie`. A run may end past them; the rest of a run
// is never carried over to the next plane or line.
//
// The bytes come straight from the read buffer while they lie in the
// current fill, eight at a time while eight single bytes would still belong
// to the plane; through LitOctet when an item straddles two fills or the data
// has ended. Either way each byte of the data is taken once, in order.
template <std::uint32_t Pas>
void DecodePlan(std::uint8_t* const sortie, const std::uint32_t longueur) {
    std::uint32_t compte = 0;
    while (compte < longueur) {
        std::uint16_t disponibles = 0;
        const std::uint8_t* const debut = Tampon::Restants(disponibles);
        if (disponibles == 0 && Tampon::FinAtteinte) {
            // The data has ended: LitOctet gives 0 for ever, single pixels of
            // colour 0 up to the end of the plane.
            for (; compte < longueur; ++compte)
                sortie[compte * Pas] = 0;
            return;
        }
        if (disponibles < 2) {
            std::uint8_t octet = Tampon::LitOctet();
            std::uint32_t nombre = 1;
            if (octet >= OctetRepetition) {
                nombre = octet & 0x3Fu;
                octet = Tampon::LitOctet();
            }
            EcritRepetition<Pas>(sortie + compte * Pas, octet, nombre);
            compte += nombre;
            continue;
        }
        const std::uint8_t* lu = debut;
        const std::uint8_t* const fin = debut + disponibles;
        while (compte + 8 <= longueur && fin - lu >= 9) {
            std::uint32_t litteraux = LitterauxEnTete(lu);
            EcritHuit<Pas>(sortie + compte * Pas, lu);
            compte += litteraux;
            lu += litteraux;
            if (litteraux == 8)
                continue;
            std::uint32_t nombre = lu[0] & 0x3Fu;
            EcritRepetition<Pas>(sortie + compte * Pas, lu[1], nombre);
            compte += nombre;
            lu += 2;
        }
        while (compte < longueur && fin - lu >= 2) {
            std::uint8_t octet = *lu++;
            std::uint32_t nombre = 1;
            if (octet >= OctetRepetition) {
                nombre = octet & 0x3Fu;
                octet = *lu++;
            }
            EcritRepetition<Pas>(sortie + compte * Pas, octet, nombre);
            compte += nombre;
        }
        Tampon::Consomme(static_cast<std::uint16_t>(lu - debut));
    }
}

// Depth 8: one plane of palette indices.
void DecodeLigne8() {
    DecodePlan<1>(LignePCX.data(), LongueurPlan);
}

// Depth 24: three planes, red, green, blue, into blue, green, red triples;
// plane p fills byte 2 - p of every three. Each plane is decoded whole into
// a plane buffer of its own, then the three are woven into LignePCX: the
// drawn pixels come out as if each plane had been written there directly.
void DecodeLigne24() {
    for (std::uint32_t plan = 0; plan < 3; ++plan)
        DecodePlan<1>(Plans[plan].data(), LongueurPlan);
    // The planes and the line never overlap: restrict lets the compiler
    // weave them many pixels at a time.
    std::uint8_t* __restrict sortie = LignePCX.data();
    const std::uint8_t* __restrict rouge = Plans[0].data();
    const std::uint8_t* __restrict vert = Plans[1].data();
    const std::uint8_t* __restrict bleu = Plans[2].data();
    const std::uint32_t pixels = PixelsDessines;
    for (std::uint32_t i = 0; i < pixels; ++i) {
        sortie[3 * i] = bleu[i];
        sortie[3 * i + 1] = vert[i];
        sortie[3 * i + 2] = rouge[i];
    }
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

void AfficheImagePCX(std::int16_t x, std::int16_t y, Chaine nom) {
    Fichier& fichier = Tampon::FichierLecture;
    std::uint8_t code = Fichiers::OuvreFichier(fichier, 0, nom, cp437("pcx"));
    Fichiers::VerifieFichier(code, ContexteOuverture, nom);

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

    const std::uint32_t xmax = EntetePCX.Xmax;
    LongueurLigne = static_cast<std::uint16_t>((xmax & 1u) != 0 ? xmax + 1 : xmax + 2);
    // Xmax of FFFEh or FFFFh would even to 65536, which 16 bits cannot hold:
    // such a line is taken at its full width below, and refused as too large.
    std::uint32_t largeur = LongueurLigne;
    if (EntetePCX.Xmin == 0 && EntetePCX.Ymin == 0 && EntetePCX.BytesPerLine == LongueurLigne &&
        xmax < 0xFFFE) {
        LongueurPlan = LongueurLigne;
        NombreLignes = EntetePCX.Ymax + 1u;
        Decalage = EntetePCX.Ymax;
    } else {
        if (EntetePCX.Xmax < EntetePCX.Xmin || EntetePCX.Ymax < EntetePCX.Ymin)
            Erreurs::ErreurFatale(contexte, MessageDimensions);
        largeur = xmax - EntetePCX.Xmin + 1u;
        LongueurPlan =
            EntetePCX.BytesPerLine >= largeur ? EntetePCX.BytesPerLine : largeur + (largeur & 1u);
        NombreLignes = EntetePCX.Ymax - EntetePCX.Ymin + 1u;
        Decalage = static_cast<std::uint16_t>(EntetePCX.Ymax - EntetePCX.Ymin);
    }
    const std::uint32_t octets_par_pixel = Profondeur == 8 ? 1 : 3;
    if (octets_par_pixel * (LongueurPlan + ExcesRepetition) > LignePCX.size())
        Erreurs::ErreurFatale(contexte, MessageLargeur);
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

    DosFermeFichier(fichier);
    Tampon::LibereTampon();
}

}  // namespace ImagePCX
