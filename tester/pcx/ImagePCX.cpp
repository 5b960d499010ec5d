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
// and a plane that fits the line buffer; a header that gives neither is read
// as a well-formed one is, from Xmax and Ymax alone, the evened length kept
// in 16 bits (Xmax of FFFEh or FFFFh gives lines of 0 pixels, which draw
// nothing). Only a line that this reading would not fit into the buffer is
// refused.
#include "pcx/ImagePCX.h"

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdlib>
#include <cstring>
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#include <immintrin.h>
#endif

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

// The decoders that use instructions a processor may lack (chosen at run
// time) stand aside when TM_PCX_PORTABLE is set and not empty: the reader
// then uses only what every processor has. The tests run both ways, which
// must give the same pixels.
[[maybe_unused]] bool CheminsPortables() {
    static const bool portables = [] {
        const char* v = std::getenv("TM_PCX_PORTABLE");
        return v != nullptr && *v != '\0';
    }();
    return portables;
}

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

// The three planes of a 24-bit line as they are decoded: the widest plane
// that LignePCX holds three times over, with a run's excess.
std::array<std::array<std::uint8_t, 29184 / 3>, 3> Plans{};

std::uint8_t Profondeur = 0;
std::uint32_t LongueurPlan = 0;    // bytes of one plane of a line in the file
std::uint16_t PixelsDessines = 0;  // pixels of a line given to the block writer
std::uint32_t NombreLignes = 0;
std::uint16_t Decalage = 0;  // the picture's height less one, for the centring

// Copies of one value (a count of 0 to 63): sixteen go out whatever the
// count, those past it are rewritten by what follows; a longer run is
// written whole, in pieces of sixteen, the last ending on the count's last
// byte. Only where the sixteen stay within the line (see DecodeBlocs).
//
// The sixteen copies come from a table, one load instead of a product and a
// broadcast on the path that every count takes.
struct Motif {
    alignas(16) std::uint8_t octets[16];
};
constexpr std::array<Motif, 256> Motifs = [] {
    std::array<Motif, 256> motifs{};
    for (std::uint32_t v = 0; v < 256; ++v)
        for (std::uint32_t k = 0; k < 16; ++k)
            motifs[v].octets[k] = static_cast<std::uint8_t>(v);
    return motifs;
}();

inline void EcritRepetition(std::uint8_t* sortie, std::uint8_t valeur, std::uint32_t nombre) {
    const std::uint8_t* const motif = Motifs[valeur].octets;
    const auto seize = [&](std::uint8_t* a) { std::memcpy(a, motif, 16); };
    seize(sortie);
    if (nombre > 16) {
        if (nombre > 32) {
            seize(sortie + 16);
            if (nombre > 48)
                seize(sortie + 32);
        }
        seize(sortie + nombre - 16);
    }
}

// Copies `nombre` single bytes (at most 65) sixteen at a time: up to fifteen
// more are read past them, and written past them where what follows
// rewrites them. Only where those stay within the line.
inline void EcritLitteraux(std::uint8_t* sortie, const std::uint8_t* octets, std::size_t nombre) {
    std::memcpy(sortie, octets, 16);
    if (nombre > 16) [[unlikely]] {
        for (std::size_t k = 16; k < nombre; k += 16)
            std::memcpy(sortie + k, octets + k, 16);
    }
}

// Exactly `nombre` bytes (at most 64) from `octets`, nothing before or past
// them: a few stores that overlap, the widest that fit.
inline void CopieExacte(std::uint8_t* sortie, const std::uint8_t* octets, std::size_t nombre) {
    if (nombre >= 16) {
        for (std::size_t k = 0; k + 16 < nombre; k += 16)
            std::memcpy(sortie + k, octets + k, 16);
        std::memcpy(sortie + nombre - 16, octets + nombre - 16, 16);
    } else if (nombre >= 8) {
        std::uint64_t a = 0, b = 0;
        std::memcpy(&a, octets, 8);
        std::memcpy(&b, octets + nombre - 8, 8);
        std::memcpy(sortie, &a, 8);
        std::memcpy(sortie + nombre - 8, &b, 8);
    } else if (nombre >= 4) {
        std::uint32_t a = 0, b = 0;
        std::memcpy(&a, octets, 4);
        std::memcpy(&b, octets + nombre - 4, 4);
        std::memcpy(sortie, &a, 4);
        std::memcpy(sortie + nombre - 4, &b, 4);
    } else if (nombre != 0) {
        const std::uint8_t premier = octets[0], milieu = octets[nombre / 2],
                           dernier = octets[nombre - 1];
        sortie[0] = premier;
        sortie[nombre / 2] = milieu;
        sortie[nombre - 1] = dernier;
    }
}

// Exactly `nombre` copies (0 to 63) of one value.
inline void RemplitExact(std::uint8_t* sortie, std::uint8_t valeur, std::uint32_t nombre) {
    if (nombre >= 16) {
        EcritRepetition(sortie, valeur, nombre);  // exact from sixteen on
    } else if (nombre >= 4) {
        CopieExacte(sortie, Motifs[valeur].octets, nombre);
    } else if (nombre != 0) {
        sortie[0] = valeur;
        sortie[nombre / 2] = valeur;
        sortie[nombre - 1] = valeur;
    }
}

#if defined(__SSE2__) && (defined(__GNUC__) || defined(__clang__))
#define OCTETS_HAUTS_SSE2 1
#else
// Eight bytes in file order as one word, the first in the low byte.
inline std::uint64_t MotPetitBoutiste(const std::uint8_t* octets) {
    std::uint64_t mot = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&mot, octets, 8);
    } else {
        for (std::uint32_t k = 0; k < 8; ++k)
            mot |= std::uint64_t{octets[k]} << (8 * k);
    }
    return mot;
}
#endif

// The bytes of C0h and above among 64 bytes: bit k for byte k.
inline std::uint64_t OctetsHauts(const std::uint8_t* octets) {
    std::uint64_t hauts = 0;
#if defined(OCTETS_HAUTS_SSE2)
    // Sixteen bytes at a time: the two top bits kept and compared, one mask
    // byte of all ones for each byte of C0h and above, their top bits
    // gathered by the byte-mask move of SSE2 (every x86-64 has it).
    using v16c = char __attribute__((vector_size(16)));
    const v16c haut = {'\xC0', '\xC0', '\xC0', '\xC0', '\xC0', '\xC0', '\xC0', '\xC0',
                       '\xC0', '\xC0', '\xC0', '\xC0', '\xC0', '\xC0', '\xC0', '\xC0'};
    for (std::uint32_t k = 0; k < 4; ++k) {
        v16c v{};
        std::memcpy(&v, octets + 16 * k, 16);
        const auto egaux = reinterpret_cast<v16c>((v & haut) == haut);
        const auto bits = static_cast<std::uint32_t>(__builtin_ia32_pmovmskb128(egaux)) & 0xFFFFu;
        hauts |= std::uint64_t{bits} << (16 * k);
    }
#else
    for (std::uint32_t k = 0; k < 8; ++k) {
        const std::uint64_t mot = MotPetitBoutiste(octets + 8 * k);
        // Bit 7 of each byte whose two top bits are set, moved to bit 0 ...
        const std::uint64_t bits = (mot & (mot << 1) & 0x8080808080808080ull) >> 7;
        // ... and the eight gathered into the top byte by one product, byte j
        // of the word giving bit j (no two partial products meet, so nothing
        // carries).
        hauts |= ((bits * 0x0102040810204080ull) >> 56) << (8 * k);
    }
#endif
    return hauts;
}

// The counts among 64 bytes that start on an item (a count or a single byte):
// bit k for byte k. A byte of C0h and above is a count unless it is the
// value of the count just before it, so along a row of such bytes counts and
// values alternate, the first being a count; a byte below C0h is never a
// count. Rows that start at an even byte have their counts at the even
// bytes, the others at the odd ones.
//
// ComptesDesHauts does it from the bytes of C0h and above (bit k for byte k),
// for up to 64 bytes.
inline std::uint64_t ComptesDesHauts(const std::uint64_t hauts) {
    constexpr std::uint64_t Pairs = 0x5555555555555555ull;
    const std::uint64_t debuts = hauts & ~(hauts << 1);
    // Adding its first bit to a row clears the whole row: what it clears
    // among `hauts` are the rows that start at an even byte.
    const std::uint64_t rangees_paires = hauts & ~(hauts + (debuts & Pairs));
    return (rangees_paires & Pairs) | (hauts & ~rangees_paires & ~Pairs);
}

inline std::uint64_t Comptes(const std::uint8_t* octets) {
    return ComptesDesHauts(OctetsHauts(octets));
}

// Bytes that the fast path of DecodePlan wants ahead in the read buffer: a
// block of 64, the value of a count on its last byte, and the fifteen bytes
// that a copy of single bytes may read past them.
constexpr std::size_t AvanceBloc = 64 + 1 + 15;

// The fast path of DecodePlan: blocks of 64 bytes while AvanceBloc bytes lie
// ahead of `lu` in the buffer (`fin` ends them), each block starting on an
// item. The counts of a block are found all at once (Comptes); then each run
// with the single bytes before it costs one copy and one fill, and the end
// of the line is looked for once per run. At most `blocs` blocks. Gives the
// pixels counted so far; `lu` is left on the next item.
//
// The stores of sixteen bytes go up to sixteen bytes past the item they
// write, which the next items rewrite; past the last item of the line
// nothing does. `exactes` asks for the items that end within sixteen bytes
// of the end of the line to be written exactly (where the buffer has no room
// past the line for DecodePlan to put those sixteen bytes back). Gives the
// real end of the line's last item.
std::uint32_t DecodeBlocs(std::uint8_t* const sortie, const std::uint32_t compte,
                          const std::uint32_t longueur, const std::uint8_t*& lu,
                          const std::uint8_t* const fin, const bool exactes, std::uint32_t blocs) {
    std::uint8_t* o = sortie + compte;
    std::uint8_t* const fin_ligne = sortie + longueur;
    // An item that ends past this ends the line, or is written exactly.
    const std::ptrdiff_t marge = static_cast<std::ptrdiff_t>(longueur) - (exactes ? 16 : 1);
    const std::uint8_t* bloc = lu;
    for (; blocs != 0 && o < fin_ligne && static_cast<std::size_t>(fin - bloc) >= AvanceBloc;
         --blocs) {
        std::uint64_t comptes = Comptes(bloc);
        const std::uint8_t* item = bloc;  // the next item of the block
        while (comptes != 0) {
            // An unsigned index, so that nothing is spent widening it.
            const auto indice = static_cast<std::uint32_t>(std::countr_zero(comptes));
            const std::uint8_t* const c = bloc + indice;
            comptes &= comptes - 1;
            const auto litteraux = static_cast<std::size_t>(c - item);
            const std::size_t nombre = c[0] & 0x3Fu;
            // Where the run ends; compared with the end of the line as it is.
            std::uint8_t* const apres = o + litteraux + nombre;
            if (apres - sortie > marge) [[unlikely]] {
                if (apres >= fin_ligne) {
                    // The line ends here: among the single bytes, or with the run.
                    const auto reste = static_cast<std::size_t>(fin_ligne - o);
                    if (litteraux >= reste) {
                        if (exactes)
                            CopieExacte(o, item, reste);
                        else
                            EcritLitteraux(o, item, reste);
                        lu = item + reste;
                        return longueur;
                    }
                    if (exactes) {
                        CopieExacte(o, item, litteraux);
                        RemplitExact(o + litteraux, c[1], static_cast<std::uint32_t>(nombre));
                    } else {
                        EcritLitteraux(o, item, litteraux);
                        EcritRepetition(o + litteraux, c[1], static_cast<std::uint32_t>(nombre));
                    }
                    lu = c + 2;
                    return static_cast<std::uint32_t>(apres - sortie);
                }
                CopieExacte(o, item, litteraux);
                RemplitExact(o + litteraux, c[1], static_cast<std::uint32_t>(nombre));
                o = apres;
                item = c + 2;
                continue;
            }
            EcritLitteraux(o, item, litteraux);
            EcritRepetition(apres - nombre, c[1], static_cast<std::uint32_t>(nombre));
            o = apres;
            item = c + 2;
        }
        // Single bytes up to the end of the block (none when its last byte
        // was a count: its value has been taken beyond it).
        const std::uint8_t* const fin_bloc = bloc + 64;
        if (item < fin_bloc) {
            const auto pris = std::min(static_cast<std::size_t>(fin_bloc - item),
                                       static_cast<std::size_t>(fin_ligne - o));
            if (exactes && o + pris - sortie > marge)
                CopieExacte(o, item, pris);
            else
                EcritLitteraux(o, item, pris);
            o += pris;
            item += pris;
        }
        bloc = item;
    }
    lu = bloc;
    return static_cast<std::uint32_t>(o - sortie);
}

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define FENETRES_AVX2 1

// For each of 32 bytes j + 1 (j the byte of the output), against the ends
// of the items of a window: byte j of the output comes from the item that
// covers it, the first whose end is past j. A search by halves among the
// ends, 32 bytes at once: four lookups of the byte shuffle. `fins` are the
// sixteen ends (non-decreasing, at most 64) in each half; gives for each
// output byte the byte of the window it comes from.
__attribute__((target("avx2"), always_inline)) inline __m256i Sources(const __m256i fins,
                                                                      const __m256i j_plus_1) {
    __m256i indice = _mm256_setzero_si256();
    for (const int pas : {8, 4, 2}) {
        const __m256i fin = _mm256_shuffle_epi8(
            fins, _mm256_add_epi8(indice, _mm256_set1_epi8(static_cast<char>(pas - 1))));
        // fin <= j: the item ends before j, byte j comes from a later one.
        indice =
            _mm256_add_epi8(indice, _mm256_and_si256(_mm256_cmpgt_epi8(j_plus_1, fin),
                                                     _mm256_set1_epi8(static_cast<char>(pas))));
    }
    return _mm256_sub_epi8(indice, _mm256_cmpgt_epi8(j_plus_1, _mm256_shuffle_epi8(fins, indice)));
}

// The fast path of DecodePlan on pictures with short runs: windows of
// sixteen bytes of the data decoded at once while the line has more than 32
// pixels left. In a window, each byte's share of the output (1 for a single
// byte, 0 for a count, the count for the value after it) is added up into
// where each item ends; then each output byte is looked up among those ends
// and fetched from the window with the byte shuffle, 32 bytes in one store.
// First in blocks of 64 bytes with windows at fixed places (a count on a
// window's last byte has its value, and so its run, in the next), while a
// block's pixels end before the end of the line and 64 bytes of data lie
// ahead; then
// window by window, each starting on an item (a count on its last byte left
// to the next), while 16 bytes lie ahead of `lu` in the buffer (`fin` ends
// them). Stops at a window that gives more than 32 pixels: longer runs,
// DecodeBlocs's. AVX2 (x86 processors since 2013 and 2015), asked of the
// processor at run time, as the build targets plain x86-64; without it
// DecodeBlocs does all. Gives the pixels counted so far, `lu` left on the
// next item; writes nothing past the line.
__attribute__((target("avx2"))) std::uint32_t DecodeFenetres(std::uint8_t* const sortie,
                                                             const std::uint32_t compte,
                                                             const std::uint32_t longueur,
                                                             const std::uint8_t*& lu,
                                                             const std::uint8_t* const fin) {
    std::uint8_t* o = sortie + compte;
    std::uint8_t* const fin_ligne = sortie + longueur;
    const std::uint8_t* item = lu;
    const __m128i six_bits = _mm_set1_epi8(0x3F);
    const __m128i un = _mm_set1_epi8(1);
    const __m128i plafond = _mm_set1_epi8(64);
    const __m128i haut = _mm_set1_epi8(static_cast<char>(0xC0));
    // Bit k of a 16-bit mask onto byte k: its byte repeated, then one bit of each.
    const __m128i repete = _mm_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1);
    const __m128i bit = _mm_setr_epi8(1, 2, 4, 8, 16, 32, 64, static_cast<char>(0x80), 1, 2, 4, 8,
                                      16, 32, 64, static_cast<char>(0x80));
    const __m256i rangs =
        _mm256_setr_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                         22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32);

    // The window at `fenetre` with its counts (bit k for byte k), while o
    // lies more than 32 bytes before the end of the line. False, and nothing
    // written, when it gives more than 32 pixels.
    const auto fenetre_decodee = [&](const std::uint8_t* const fenetre, const std::uint32_t comptes)
        __attribute__((target("avx2"), always_inline)) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fenetre));
        __m128i est_compte = _mm_shuffle_epi8(_mm_cvtsi32_si128(static_cast<int>(comptes)), repete);
        est_compte = _mm_cmpeq_epi8(_mm_and_si128(est_compte, bit), bit);
        const __m128i est_valeur = _mm_slli_si128(est_compte, 1);
        const __m128i nombre = _mm_slli_si128(_mm_and_si128(v, six_bits), 1);
        const __m128i part =
            _mm_or_si128(_mm_and_si128(est_valeur, nombre),
                         _mm_andnot_si128(_mm_or_si128(est_compte, est_valeur), un));
        // Where each byte's share ends, added up (held at 255).
        __m128i fins = _mm_adds_epu8(part, _mm_slli_si128(part, 1));
        fins = _mm_adds_epu8(fins, _mm_slli_si128(fins, 2));
        fins = _mm_adds_epu8(fins, _mm_slli_si128(fins, 4));
        fins = _mm_adds_epu8(fins, _mm_slli_si128(fins, 8));
        const auto total = static_cast<std::uint32_t>(_mm_extract_epi16(fins, 7)) >> 8;
        if (total > 32)
            return false;
        // o + total < the end of the line: every item of the window lies
        // within it. Both halves of the 32 bytes look up the same window.
        const __m256i sources =
            Sources(_mm256_broadcastsi128_si256(_mm_min_epu8(fins, plafond)), rangs);
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                            _mm256_shuffle_epi8(_mm256_broadcastsi128_si256(v), sources));
        o += total;
        return true;
    };

    // Blocks of 64 bytes one after the other, with windows at fixed places
    // in each (eight of eight bytes, or four of sixteen). A count on a window's last byte gives its
    // run in the next window, whose first byte, its value, counts its share there; from one block
    // to the next only that carries, and the loads never wait on what the decode finds.
    const __m256i haut_32 = _mm256_set1_epi8(static_cast<char>(0xC0));
    const __m256i six_bits_32 = _mm256_set1_epi8(0x3F);
    const __m256i un_32 = _mm256_set1_epi8(1);
    const __m256i plafond_32 = _mm256_set1_epi8(64);
    const __m256i long_32 = _mm256_set1_epi8(static_cast<char>(0xE1));  // counts of 33 and more
    const __m256i repete_32 = _mm256_setr_epi8(0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1, 2, 2,
                                               2, 2, 2, 2, 2, 2, 3, 3, 3, 3, 3, 3, 3, 3);
    const __m256i bit_32 = _mm256_broadcastsi128_si256(bit);
    // Bit k of a 32-bit mask onto byte k of 32.
    const auto etend = [&](const std::uint32_t masque)
        __attribute__((target("avx2"), always_inline)) {
        const __m256i octets =
            _mm256_shuffle_epi8(_mm256_set1_epi32(static_cast<int>(masque)), repete_32);
        return _mm256_cmpeq_epi8(_mm256_and_si256(octets, bit_32), bit_32);
    };
    // Each half's bytes added up from its start (held at 255).
    const auto cumule = [&](__m256i x) __attribute__((target("avx2"), always_inline)) {
        x = _mm256_adds_epu8(x, _mm256_slli_si256(x, 1));
        x = _mm256_adds_epu8(x, _mm256_slli_si256(x, 2));
        x = _mm256_adds_epu8(x, _mm256_slli_si256(x, 4));
        return _mm256_adds_epu8(x, _mm256_slli_si256(x, 8));
    };
    // Each eight bytes' added up from their start (held at 255).
    const auto cumule_8 = [&](__m256i x) __attribute__((target("avx2"), always_inline)) {
        x = _mm256_adds_epu8(x, _mm256_slli_epi64(x, 8));
        x = _mm256_adds_epu8(x, _mm256_slli_epi64(x, 16));
        return _mm256_adds_epu8(x, _mm256_slli_epi64(x, 32));
    };
    const __m256i dix_sept_32 = _mm256_set1_epi8(17);
    const __m256i rangs_8 = _mm256_setr_epi8(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16,
                                             1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16);
    const __m256i base_premiere_8 = _mm256_setzero_si256();
    const __m256i base_seconde_8 = _mm256_set1_epi8(8);
    // Sixteen output bytes of a window of eight in each half, its ends at
    // `base` in the half (at most 16): the byte of the half each comes from.
    const auto Sources_8 = [&](const __m256i fins, const __m256i base)
        __attribute__((target("avx2"), always_inline)) {
        __m256i indice = base;
        for (const int pas : {4, 2}) {
            const __m256i fin = _mm256_shuffle_epi8(
                fins, _mm256_add_epi8(indice, _mm256_set1_epi8(static_cast<char>(pas - 1))));
            indice =
                _mm256_add_epi8(indice, _mm256_and_si256(_mm256_cmpgt_epi8(rangs_8, fin),
                                                         _mm256_set1_epi8(static_cast<char>(pas))));
        }
        return _mm256_sub_epi8(indice,
                               _mm256_cmpgt_epi8(rangs_8, _mm256_shuffle_epi8(fins, indice)));
    };
    const auto hauts_de = [&](const __m256i v) __attribute__((target("avx2"), always_inline)) {
        return static_cast<std::uint32_t>(
            _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_and_si256(v, haut_32), haut_32)));
    };
    std::uint64_t retenue = 0;  // 1: the block's first byte is the value of a count before it
    __m256i precedent = _mm256_setzero_si256();  // the 32 bytes before the block
    const std::uint8_t* bloc = item;
    while (o + 16 < fin_ligne && fin - bloc >= 64) {
        const __m256i v0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bloc));
        const __m256i v1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bloc + 32));
        const std::uint64_t hauts = hauts_de(v0) | std::uint64_t{hauts_de(v1)} << 32;
        // A value carried in is no count, whatever its two top bits.
        const std::uint64_t comptes = ComptesDesHauts(hauts & ~retenue);
        // A run of more than 32 in the first window: DecodeBlocs's, found
        // before the rest is worked out.
        const auto longs_de = [&](const __m256i v) __attribute__((target("avx2"), always_inline)) {
            return static_cast<std::uint32_t>(
                _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(v, long_32), v)));
        };
        if ((longs_de(v0) & comptes & 0xFFFFu) != 0) {
            lu = bloc - retenue;
            return static_cast<std::uint32_t>(o - sortie);
        }
        const std::uint64_t valeurs = comptes << 1 | retenue;
        // Each byte's share: 1 for a single byte, 0 for a count, the count
        // (the byte before) for a value.
        const auto parts = [&](const __m256i v, const __m256i avant, const std::uint32_t c,
                               const std::uint32_t w)
            __attribute__((target("avx2"), always_inline)) {
            const __m256i nombre = _mm256_and_si256(
                _mm256_alignr_epi8(v, _mm256_permute2x128_si256(avant, v, 0x21), 15), six_bits_32);
            const __m256i est_compte = etend(c), est_valeur = etend(w);
            return _mm256_or_si256(
                _mm256_and_si256(est_valeur, nombre),
                _mm256_andnot_si256(_mm256_or_si256(est_compte, est_valeur), un_32));
        };
        const __m256i p0 = parts(v0, precedent, static_cast<std::uint32_t>(comptes),
                                 static_cast<std::uint32_t>(valeurs));
        const __m256i p1 = parts(v1, v0, static_cast<std::uint32_t>(comptes >> 32),
                                 static_cast<std::uint32_t>(valeurs >> 32));
        // First as eight windows of eight bytes, each of which gives at most
        // sixteen pixels on pictures of short runs: then two windows are
        // looked up at once, one in each half.
        const __m256i e0 = cumule_8(p0), e1 = cumule_8(p1);
        const auto plus_de_16 = [&](const __m256i e)
            __attribute__((target("avx2"), always_inline)) {
            return static_cast<std::uint32_t>(
                _mm256_movemask_epi8(_mm256_cmpeq_epi8(_mm256_max_epu8(e, dix_sept_32), e)));
        };
        if (((plus_de_16(e0) | plus_de_16(e1)) & 0x80808080u) == 0) {
            // Each window's ends are at most 16: no need to hold them.
            const std::uint32_t t[8] = {
                static_cast<std::uint32_t>(_mm256_extract_epi8(e0, 7)),
                static_cast<std::uint32_t>(_mm256_extract_epi8(e0, 15)),
                static_cast<std::uint32_t>(_mm256_extract_epi8(e0, 23)),
                static_cast<std::uint32_t>(_mm256_extract_epi8(e0, 31)),
                static_cast<std::uint32_t>(_mm256_extract_epi8(e1, 7)),
                static_cast<std::uint32_t>(_mm256_extract_epi8(e1, 15)),
                static_cast<std::uint32_t>(_mm256_extract_epi8(e1, 23)),
                static_cast<std::uint32_t>(_mm256_extract_epi8(e1, 31)),
            };
            // The block's items end before the end of the line, and its last
            // store of sixteen within it.
            if (o + (t[0] + t[1] + t[2] + t[3] + t[4] + t[5] + t[6] + t[7]) + 16 > fin_ligne)
                break;
            const auto huit = [&](const __m256i e, const __m256i v, const std::uint32_t* ses_t)
                __attribute__((target("avx2"), always_inline)) {
                // Windows 0 and 2 (the first of each half), then 1 and 3.
                const __m256i a = _mm256_shuffle_epi8(v, Sources_8(e, base_premiere_8));
                const __m256i b = _mm256_shuffle_epi8(v, Sources_8(e, base_seconde_8));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(a));
                o += ses_t[0];
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_castsi256_si128(b));
                o += ses_t[1];
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_extracti128_si256(a, 1));
                o += ses_t[2];
                _mm_storeu_si128(reinterpret_cast<__m128i*>(o), _mm256_extracti128_si256(b, 1));
                o += ses_t[3];
            };
            huit(e0, v0, t);
            huit(e1, v1, t + 4);
            retenue = comptes >> 63;
            precedent = v1;
            bloc += 64;
            continue;
        }
        const __m256i f0 = cumule(p0);
        const __m256i f1 = cumule(p1);
        const std::uint32_t totaux[4] = {
            static_cast<std::uint32_t>(_mm256_extract_epi8(f0, 15)),
            static_cast<std::uint32_t>(_mm256_extract_epi8(f0, 31)),
            static_cast<std::uint32_t>(_mm256_extract_epi8(f1, 15)),
            static_cast<std::uint32_t>(_mm256_extract_epi8(f1, 31)),
        };
        const __m256i fins0 = _mm256_min_epu8(f0, plafond_32);
        const __m256i fins1 = _mm256_min_epu8(f1, plafond_32);
        // Window k, its half of the ends and of the bytes given in both
        // halves: its 32 output bytes. False, nothing written, `lu` left on
        // its first item, for longer runs, DecodeBlocs's.
        const auto fenetre_fixe = [&](const std::uint32_t k, const __m256i ses_fins,
                                      const __m256i ses_octets)
            __attribute__((target("avx2"), always_inline)) {
            // More than 32, or the window's store would pass the end of
            // the line, or its items reach it.
            if (totaux[k] > 32 || o + 32 >= fin_ligne) {
                const std::uint64_t avant = k == 0 ? retenue : comptes >> (16 * k - 1) & 1u;
                lu = bloc + 16 * k - avant;
                return false;
            }
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(o),
                                _mm256_shuffle_epi8(ses_octets, Sources(ses_fins, rangs)));
            o += totaux[k];
            return true;
        };
        if (!fenetre_fixe(0, _mm256_permute4x64_epi64(fins0, 0x44),
                          _mm256_permute4x64_epi64(v0, 0x44)) ||
            !fenetre_fixe(1, _mm256_permute4x64_epi64(fins0, 0xEE),
                          _mm256_permute4x64_epi64(v0, 0xEE)) ||
            !fenetre_fixe(2, _mm256_permute4x64_epi64(fins1, 0x44),
                          _mm256_permute4x64_epi64(v1, 0x44)) ||
            !fenetre_fixe(3, _mm256_permute4x64_epi64(fins1, 0xEE),
                          _mm256_permute4x64_epi64(v1, 0xEE)))
            return static_cast<std::uint32_t>(o - sortie);
        retenue = comptes >> 63;
        precedent = v1;
        bloc += 64;
    }
    item = bloc - retenue;
    // Then window by window up to 32 pixels before the end of the line, each
    // finding its own counts.
    while (o + 32 < fin_ligne && fin - item >= 16) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(item));
        const auto hauts = static_cast<std::uint32_t>(
            _mm_movemask_epi8(_mm_cmpeq_epi8(_mm_and_si128(v, haut), haut)));
        const auto comptes = static_cast<std::uint32_t>(ComptesDesHauts(hauts));
        if (!fenetre_decodee(item, comptes))
            break;
        item += 16 - (comptes >> 15);
    }
    lu = item;
    return static_cast<std::uint32_t>(o - sortie);
}
#endif

// One plane of a line: `longueur` pixels counted, one byte each, written
// from `sortie` on. A run may end past them; the rest of a run is never
// carried over to the next plane or line.
//
// The bytes come straight from the read buffer while they lie in the
// current fill (in blocks, DecodeBlocs, while enough of them lie ahead;
// item by item near the end of the fill), through LitOctet when an item
// straddles two fills or the data has ended. Either way each byte of the data
// is taken once, in order.
//
// What lies past the line in the buffer (`taille` bytes from `sortie`) is
// left as the line's own items leave it: an 8-bit picture on a direct-colour
// mode is read three bytes a pixel, past its line, where the excess of runs
// and what earlier lines left stay. Where the buffer has room, the bytes
// past the line are kept aside and the sixteen past the last item put back;
// otherwise the last items are written exactly.
void DecodePlan(std::uint8_t* const sortie, const std::uint32_t longueur,
                const std::size_t taille) {
    constexpr std::size_t Garde = 80;  // a run's excess and sixteen more, rounded up
    const bool gardee = longueur + Garde <= taille;
    std::uint8_t apres_ligne[Garde];
    if (gardee)
        std::memcpy(apres_ligne, sortie + longueur, Garde);
    std::uint32_t compte = 0;
    while (compte < longueur) {
        std::uint16_t disponibles = 0;
        const std::uint8_t* const debut = Tampon::Restants(disponibles);
        if (disponibles == 0 && Tampon::FinAtteinte) {
            // The data has ended: LitOctet gives 0 for ever, single pixels of
            // colour 0 up to the end of the plane.
            std::memset(sortie + compte, 0, longueur - compte);
            compte = longueur;
            break;
        }
        if (disponibles < 2) {
            std::uint8_t octet = Tampon::LitOctet();
            std::uint32_t nombre = 1;
            if (octet >= OctetRepetition) {
                nombre = octet & 0x3Fu;
                octet = Tampon::LitOctet();
            }
            RemplitExact(sortie + compte, octet, nombre);
            compte += nombre;
            continue;
        }
        const std::uint8_t* lu = debut;
        const std::uint8_t* const fin = debut + disponibles;
#if defined(FENETRES_AVX2)
        // Windows (DecodeFenetres) while they can be had, a block of
        // DecodeBlocs after each stop at longer runs; DecodeBlocs ends the
        // line. Data that starts with a run of more than 32 goes to
        // DecodeBlocs whole, without working out a window.
        const auto fenetres_possibles = [&] {
            return compte + 32 < longueur && static_cast<std::size_t>(fin - lu) >= AvanceBloc;
        };
        static const bool fenetres = !CheminsPortables() && __builtin_cpu_supports("avx2") != 0;
        bool essai = fenetres && fenetres_possibles() && *lu < 0xE1;
        for (;;) {
            if (essai) {
                compte = DecodeFenetres(sortie, compte, longueur, lu, fin);
                essai = fenetres_possibles();
            }
            // Nothing when fewer than AvanceBloc bytes lie ahead.
            compte = DecodeBlocs(sortie, compte, longueur, lu, fin, !gardee,
                                 essai ? 1 : ~std::uint32_t{0});
            if (!essai)
                break;
            essai = fenetres_possibles();
        }
#else
        // Nothing when fewer than AvanceBloc bytes lie ahead.
        compte = DecodeBlocs(sortie, compte, longueur, lu, fin, !gardee, ~std::uint32_t{0});
#endif
        while (compte < longueur && fin - lu >= 2) {
            std::uint8_t octet = *lu++;
            std::uint32_t nombre = 1;
            if (octet >= OctetRepetition) {
                nombre = octet & 0x3Fu;
                octet = *lu++;
            }
            RemplitExact(sortie + compte, octet, nombre);
            compte += nombre;
        }
        Tampon::Consomme(static_cast<std::uint16_t>(lu - debut));
    }
    // The line ends at `compte`, at most a run's excess past `longueur`.
    if (gardee)
        std::memcpy(sortie + compte, apres_ligne + (compte - longueur), 16);
}

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__)
#define TISSE_PAR_MELANGES 1
// Byte k of output vector v (of the three that sixteen pixels fill) is byte
// 16 v + k of the woven line: component (16 v + k) mod 3 (0 blue, 1 green,
// 2 red) of pixel (16 v + k) div 3. Masks[3 v + plane] picks that pixel from
// the plane where the component is the plane's, and 80h (a zero) elsewhere.
constexpr std::array<std::array<std::uint8_t, 16>, 9> MasquesTissage = [] {
    std::array<std::array<std::uint8_t, 16>, 9> masques{};
    for (std::uint32_t v = 0; v < 3; ++v)
        for (std::uint32_t plan = 0; plan < 3; ++plan)
            for (std::uint32_t k = 0; k < 16; ++k) {
                const std::uint32_t octet = 16 * v + k;
                masques[3 * v + plan][k] =
                    static_cast<std::uint8_t>(octet % 3 == plan ? octet / 3 : 0x80);
            }
    return masques;
}();

// The woven pixels sixteen at a time with the byte shuffle of SSSE3 (every
// x86 processor since 2006; asked of the processor at run time, as the
// build targets plain x86-64): each 16 bytes of the line are three shuffles,
// one per plane, joined. Writes exactly 48 bytes for each sixteen pixels and
// gives the pixels woven.
__attribute__((target("ssse3"))) std::uint32_t TisseMelanges(std::uint8_t* __restrict sortie,
                                                             const std::uint8_t* __restrict rouge,
                                                             const std::uint8_t* __restrict vert,
                                                             const std::uint8_t* __restrict bleu,
                                                             const std::uint32_t pixels) {
    using v16c = char __attribute__((vector_size(16)));
    v16c masques[9]{};
    for (std::uint32_t m = 0; m < 9; ++m)
        std::memcpy(&masques[m], MasquesTissage[m].data(), 16);
    std::uint32_t i = 0;
    for (; i + 16 <= pixels; i += 16) {
        v16c b{}, g{}, r{};
        std::memcpy(&b, bleu + i, 16);
        std::memcpy(&g, vert + i, 16);
        std::memcpy(&r, rouge + i, 16);
        for (std::uint32_t v = 0; v < 3; ++v) {
            const v16c seize = __builtin_ia32_pshufb128(b, masques[3 * v]) |
                               __builtin_ia32_pshufb128(g, masques[3 * v + 1]) |
                               __builtin_ia32_pshufb128(r, masques[3 * v + 2]);
            std::memcpy(sortie + 3 * i + 16 * v, &seize, 16);
        }
    }
    return i;
}

// The same 32 pixels at a time with AVX2 (asked of the processor at run
// time), whose byte shuffle works within each half of 32 bytes: output
// vector v holds bytes 32 v to 32 v + 31 of the woven line, pixels that lie
// in the first half of the planes (v = 0), in the second (v = 2), or one
// half in each (v = 1); each plane is given in the halves it needs. Masks
// [3 v + plane] as above, the pixel counted from the half it comes from.
constexpr std::array<std::array<std::uint8_t, 32>, 9> MasquesTissage32 = [] {
    std::array<std::array<std::uint8_t, 32>, 9> masques{};
    for (std::uint32_t v = 0; v < 3; ++v)
        for (std::uint32_t plan = 0; plan < 3; ++plan)
            for (std::uint32_t k = 0; k < 32; ++k) {
                const std::uint32_t octet = 32 * v + k;
                const std::uint32_t moitie = v == 0 ? 0 : v == 2 ? 1 : k / 16;
                masques[3 * v + plan][k] =
                    static_cast<std::uint8_t>(octet % 3 == plan ? octet / 3 - 16 * moitie : 0x80);
            }
    return masques;
}();

__attribute__((target("avx2"))) std::uint32_t TisseAvx2(std::uint8_t* __restrict sortie,
                                                        const std::uint8_t* __restrict rouge,
                                                        const std::uint8_t* __restrict vert,
                                                        const std::uint8_t* __restrict bleu,
                                                        const std::uint32_t pixels) {
    __m256i masques[9];
    for (std::uint32_t m = 0; m < 9; ++m)
        masques[m] =
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(MasquesTissage32[m].data()));
    std::uint32_t i = 0;
    for (; i + 32 <= pixels; i += 32) {
        const __m256i plans[3] = {
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(bleu + i)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(vert + i)),
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(rouge + i)),
        };
        __m256i premiers[3], seconds[3];
        for (std::uint32_t k = 0; k < 3; ++k) {
            premiers[k] = _mm256_permute4x64_epi64(plans[k], 0x44);
            seconds[k] = _mm256_permute4x64_epi64(plans[k], 0xEE);
        }
        const auto vecteur = [&](const __m256i* p, const std::uint32_t v)
            __attribute__((target("avx2"), always_inline)) {
            return _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(p[0], masques[3 * v]),
                                                   _mm256_shuffle_epi8(p[1], masques[3 * v + 1])),
                                   _mm256_shuffle_epi8(p[2], masques[3 * v + 2]));
        };
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sortie + 3 * i), vecteur(premiers, 0));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sortie + 3 * i + 32), vecteur(plans, 1));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(sortie + 3 * i + 64), vecteur(seconds, 2));
    }
    return i;
}
#endif

// Weaves `pixels` pixels of the three planes into blue, green, red triples;
// writes exactly 3 x `pixels` bytes.
void Tisse(std::uint8_t* __restrict sortie, const std::uint8_t* __restrict rouge,
           const std::uint8_t* __restrict vert, const std::uint8_t* __restrict bleu,
           const std::uint32_t pixels) {
    std::uint32_t i = 0;
#if defined(TISSE_PAR_MELANGES)
    static const bool avx2 = !CheminsPortables() && __builtin_cpu_supports("avx2") != 0;
    static const bool melanges = !CheminsPortables() && __builtin_cpu_supports("ssse3") != 0;
    if (avx2)
        i = TisseAvx2(sortie, rouge, vert, bleu, pixels);
    if (melanges)
        i += TisseMelanges(sortie + 3 * i, rouge + i, vert + i, bleu + i, pixels - i);
#endif
#if defined(__GNUC__)
    // Sixteen pixels at a time in 16-byte vectors (GCC and Clang lower these
    // to the SSE2 of every x86-64, or to the vectors of other processors):
    // blue and green, then red and 0, interleaved into four-byte pixels,
    // the 0 squeezed out of each, twelve bytes to a vector. Each vector is
    // stored whole; its last four bytes, past the twelve, are rewritten by
    // the next, so the loop stops while they still lie within the line.
    using v16 = std::uint8_t __attribute__((vector_size(16)));
    using v2x64 = std::uint64_t __attribute__((vector_size(16)));
    const v16 zero = {};
    const v16 six_premiers = {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    const v16 six_suivants = {0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0};
    for (; i + 18 <= pixels; i += 16) {
        v16 b{}, g{}, r{};
        std::memcpy(&b, bleu + i, 16);
        std::memcpy(&g, vert + i, 16);
        std::memcpy(&r, rouge + i, 16);
        const v16 bg_bas =
            __builtin_shufflevector(b, g, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21, 6, 22, 7, 23);
        const v16 bg_haut = __builtin_shufflevector(b, g, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28, 13,
                                                    29, 14, 30, 15, 31);
        const v16 r_bas = __builtin_shufflevector(r, zero, 0, 16, 1, 17, 2, 18, 3, 19, 4, 20, 5, 21,
                                                  6, 22, 7, 23);
        const v16 r_haut = __builtin_shufflevector(r, zero, 8, 24, 9, 25, 10, 26, 11, 27, 12, 28,
                                                   13, 29, 14, 30, 15, 31);
        const v16 quatre[4] = {
            __builtin_shufflevector(bg_bas, r_bas, 0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7,
                                    22, 23),
            __builtin_shufflevector(bg_bas, r_bas, 8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28, 29, 14,
                                    15, 30, 31),
            __builtin_shufflevector(bg_haut, r_haut, 0, 1, 16, 17, 2, 3, 18, 19, 4, 5, 20, 21, 6, 7,
                                    22, 23),
            __builtin_shufflevector(bg_haut, r_haut, 8, 9, 24, 25, 10, 11, 26, 27, 12, 13, 28, 29,
                                    14, 15, 30, 31),
        };
        for (std::uint32_t k = 0; k < 4; ++k) {
            // Two pixels of four bytes in each half: the second moves down
            // one byte onto the first's 0, then the second half down two.
            auto moities = reinterpret_cast<v2x64>(quatre[k]);
            moities = (moities & 0xFFFFFFu) | ((moities >> 8) & 0xFFFFFF000000u);
            const auto six = reinterpret_cast<v16>(moities);
            const v16 decale = __builtin_shufflevector(six, zero, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11,
                                                       12, 13, 14, 15, 16, 17);
            const v16 douze = (six & six_premiers) | (decale & six_suivants);
            std::memcpy(sortie + 3 * i + 12 * k, &douze, 16);
        }
    }
#endif
    for (; i < pixels; ++i) {
        sortie[3 * i] = bleu[i];
        sortie[3 * i + 1] = vert[i];
        sortie[3 * i + 2] = rouge[i];
    }
}

// Depth 8: one plane of palette indices.
void DecodeLigne8() {
    DecodePlan(LignePCX.data(), LongueurPlan, LignePCX.size());
}

// Depth 24: three planes, red, green, blue, into blue, green, red triples;
// plane p fills byte 2 - p of every three. Each plane is decoded whole into
// a plane buffer of its own, then the three are woven into LignePCX: the
// drawn pixels come out as if each plane had been written there directly.
void DecodeLigne24() {
    for (std::uint32_t plan = 0; plan < 3; ++plan)
        DecodePlan(Plans[plan].data(), LongueurPlan, Plans[plan].size());
    Tisse(LignePCX.data(), Plans[0].data(), Plans[1].data(), Plans[2].data(), PixelsDessines);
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
    const std::uint32_t octets_par_pixel = Profondeur == 8 ? 1 : 3;
    const auto tient = [&](std::uint32_t plan) {
        return octets_par_pixel * (plan + ExcesRepetition) <= LignePCX.size();
    };
    std::uint32_t largeur = LongueurLigne;
    bool comme_ecrit = false;
    if ((EntetePCX.Xmin != 0 || EntetePCX.Ymin != 0 || EntetePCX.BytesPerLine != LongueurLigne) &&
        EntetePCX.Xmax >= EntetePCX.Xmin && EntetePCX.Ymax >= EntetePCX.Ymin) {
        const std::uint32_t pixels = xmax - EntetePCX.Xmin + 1u;
        const std::uint32_t plan =
            EntetePCX.BytesPerLine >= pixels ? EntetePCX.BytesPerLine : pixels + (pixels & 1u);
        if (tient(plan)) {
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
        if (!tient(LongueurPlan))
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
