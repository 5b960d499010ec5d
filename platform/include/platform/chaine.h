// Chaine: the run time's short string. At most 255 single-byte characters in
// code page 437, a length byte in front. Concatenation keeps the first 255
// characters; a parameter declared with a smaller capacity keeps only its first
// characters (coupe). Positions count from 1, as the tester's code expects.
//
// The tester passes its texts by value, as the run time does, so a text is
// made and copied many times a frame. Only the characters up to the length
// are kept: the bytes past it are never read, and a copy or a new text at run
// time does not write them. A text made at compile time holds all 255 (a
// constant has every byte set).
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

namespace platform::detail {
// A text of a host's library (std::string, std::string_view): its bytes are
// taken without this header naming it.
template <class T>
concept texte_contigu = requires(const T& t) {
    static_cast<const char*>(t.data());
    static_cast<std::size_t>(t.size());
};
// The length of a text ending in 0.
constexpr std::size_t longueur_c(const char* texte) {
    std::size_t n = 0;
    while (texte[n] != 0)
        ++n;
    return n;
}
}  // namespace platform::detail

class Chaine {
  public:
    static constexpr std::size_t capacite_max = 255;

    constexpr Chaine() {
        if (__builtin_is_constant_evaluated())
            octets_.fill(0);
    }
    // Bytes taken as they are (already code page 437), cut to 255.
    constexpr Chaine(const char* octets, std::size_t nombre) : Chaine() {
        const std::size_t n = nombre < capacite_max ? nombre : capacite_max;
        if (__builtin_is_constant_evaluated()) {
            for (std::size_t i = 0; i < n; ++i)
                octets_[i] = static_cast<std::uint8_t>(octets[i]);
        } else if (n != 0) {
            std::memcpy(octets_.data(), octets, n);
        }
        longueur_ = static_cast<std::uint8_t>(n);
    }
    constexpr Chaine(const char* octets) : Chaine(octets, platform::detail::longueur_c(octets)) {}
    template <platform::detail::texte_contigu T>
    constexpr Chaine(const T& octets) : Chaine(octets.data(), octets.size()) {}
    constexpr Chaine(const Chaine& autre) : longueur_(autre.longueur_) { copie_octets(autre); }
    constexpr Chaine& operator=(const Chaine& autre) {
        longueur_ = autre.longueur_;
        copie_octets(autre);
        return *this;
    }

    constexpr std::uint8_t longueur() const { return longueur_; }
    constexpr bool vide() const { return longueur_ == 0; }
    // Character at position pos, 1-based; 0 outside the text.
    constexpr std::uint8_t operator[](std::size_t pos) const {
        return (pos >= 1 && pos <= longueur_) ? octets_[pos - 1] : 0;
    }
    constexpr const std::uint8_t* donnees() const { return octets_.data(); }

    constexpr void ajoute(std::uint8_t c) {
        if (longueur_ < capacite_max)
            octets_[longueur_++] = c;
    }
    constexpr Chaine& operator+=(const Chaine& autre) {
        for (std::uint8_t i = 0; i < autre.longueur_ && longueur_ < capacite_max; ++i)
            octets_[longueur_++] = autre.octets_[i];
        return *this;
    }
    friend constexpr Chaine operator+(Chaine a, const Chaine& b) { return a += b; }

    // The first `capacite` characters: what a parameter of that capacity keeps.
    constexpr Chaine coupe(std::size_t capacite) const {
        Chaine r = *this;
        if (r.longueur_ > capacite)
            r.longueur_ = static_cast<std::uint8_t>(capacite);
        return r;
    }
    // Copy(pos, count): from position pos (1-based); past the end gives an empty text.
    constexpr Chaine copie(int pos, int nombre) const {
        Chaine r;
        if (pos < 1)
            pos = 1;
        for (int i = pos; i < pos + nombre && i <= longueur_; ++i)
            r.ajoute(octets_[i - 1]);
        return r;
    }
    // Delete(pos, count): pos below 1 or above 255, or count below 1, changes nothing;
    // a count past the end deletes to the end.
    constexpr void supprime(int pos, int nombre) {
        if (pos < 1 || pos > 255 || nombre < 1 || pos > longueur_)
            return;
        int fin = pos - 1 + nombre;
        if (fin > longueur_)
            fin = longueur_;
        int garde = longueur_ - fin;
        for (int i = 0; i < garde; ++i)
            octets_[pos - 1 + i] = octets_[fin + i];
        longueur_ = static_cast<std::uint8_t>(pos - 1 + garde);
    }
    // Insert(texte, pos): the result is cut to 255.
    constexpr void insere(const Chaine& texte, int pos) {
        if (pos < 1)
            pos = 1;
        if (pos > longueur_ + 1)
            pos = longueur_ + 1;
        Chaine r = copie(1, pos - 1);
        r += texte;
        r += copie(pos, capacite_max);
        *this = r;
    }
    // Pos(texte): 1-based position of the first occurrence; 0 when absent or empty.
    constexpr int cherche(const Chaine& texte) const {
        if (texte.longueur_ == 0 || texte.longueur_ > longueur_)
            return 0;
        for (int i = 0; i + texte.longueur_ <= longueur_; ++i) {
            bool egal = true;
            for (int j = 0; j < texte.longueur_ && egal; ++j)
                egal = octets_[i + j] == texte.octets_[j];
            if (egal)
                return i + 1;
        }
        return 0;
    }
    // UpCase: only a..z change.
    constexpr Chaine majuscules() const {
        Chaine r = *this;
        for (std::uint8_t i = 0; i < r.longueur_; ++i)
            if (r.octets_[i] >= 'a' && r.octets_[i] <= 'z')
                r.octets_[i] -= 'a' - 'A';
        return r;
    }

    // Integer to text: decimal, "-" when negative, right-aligned with blanks to `largeur`.
    static constexpr Chaine entier(long valeur, int largeur = 0) {
        char chiffres[24] = {};
        int n = 0;
        bool negatif = valeur < 0;
        unsigned long v =
            negatif ? 0UL - static_cast<unsigned long>(valeur) : static_cast<unsigned long>(valeur);
        do {
            chiffres[n++] = static_cast<char>('0' + v % 10);
            v /= 10;
        } while (v != 0);
        if (negatif)
            chiffres[n++] = '-';
        Chaine r;
        for (int i = n; i < largeur; ++i)
            r.ajoute(' ');
        while (n > 0)
            r.ajoute(static_cast<std::uint8_t>(chiffres[--n]));
        return r;
    }

    friend constexpr bool operator==(const Chaine& a, const Chaine& b) {
        if (a.longueur_ != b.longueur_)
            return false;
        for (std::uint8_t i = 0; i < a.longueur_; ++i)
            if (a.octets_[i] != b.octets_[i])
                return false;
        return true;
    }

  private:
    // The characters of `autre`, its length already taken.
    constexpr void copie_octets(const Chaine& autre) {
        if (__builtin_is_constant_evaluated())
            octets_ = autre.octets_;
        else if (this != &autre && longueur_ != 0)
            std::memcpy(octets_.data(), autre.octets_.data(), longueur_);
    }

    std::uint8_t longueur_ = 0;
    // Set up to longueur_ (see the top of this file).
    std::array<std::uint8_t, capacite_max> octets_;
};

namespace platform {

// Code page 437 byte for a Unicode code point; 0 when the page has none.
constexpr std::uint8_t cp437_from_unicode(char32_t u);

namespace detail {
// Upper half of code page 437 as Unicode.
inline constexpr char16_t cp437_high[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7, 0x00EA, 0x00EB, 0x00E8, 0x00EF,
    0x00EE, 0x00EC, 0x00C4, 0x00C5, 0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192, 0x00E1, 0x00ED, 0x00F3, 0x00FA,
    0x00F1, 0x00D1, 0x00AA, 0x00BA, 0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556, 0x2555, 0x2563, 0x2551, 0x2557,
    0x255D, 0x255C, 0x255B, 0x2510, 0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559,
    0x2558, 0x2552, 0x2553, 0x256B, 0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4, 0x03A6, 0x0398, 0x03A9, 0x03B4,
    0x221E, 0x03C6, 0x03B5, 0x2229, 0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0};
}  // namespace detail

constexpr std::uint8_t cp437_from_unicode(char32_t u) {
    if (u < 0x80)
        return static_cast<std::uint8_t>(u);
    for (int i = 0; i < 128; ++i)
        if (detail::cp437_high[i] == u)
            return static_cast<std::uint8_t>(0x80 + i);
    return 0;
}

// One character decoded from the UTF-8 at the start of a text.
struct utf8_char {
    char32_t code_point = '?';  // '?' for a bad or truncated sequence
    std::size_t length = 0;     // bytes it takes: 1 or more, 0 only for an empty text
    bool valid = false;
};

// The character at the start of `utf8`, strictly: a stray continuation byte,
// a lead byte that starts nothing, a sequence cut short (by the end of the
// text or by a byte that does not continue it), an overlong form, a surrogate
// or a code point beyond U+10FFFF is one '?', not valid, and takes the lead
// byte with the continuation bytes that follow it (at most the sequence's own).
constexpr utf8_char decode_utf8(const char* utf8, std::size_t taille) {
    if (taille == 0)
        return {'?', 0, false};
    auto b = static_cast<unsigned char>(utf8[0]);
    if (b < 0x80)
        return {b, 1, true};
    std::size_t n = (b & 0xE0) == 0xC0 ? 2 : (b & 0xF0) == 0xE0 ? 3 : (b & 0xF8) == 0xF0 ? 4 : 0;
    if (n == 0)
        return {'?', 1, false};
    char32_t u = n == 2 ? (b & 0x1F) : n == 3 ? (b & 0x0F) : (b & 0x07);
    std::size_t i = 1;
    for (; i < n && i < taille; ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        if ((c & 0xC0) != 0x80)
            break;
        u = (u << 6) | (c & 0x3F);
    }
    constexpr char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (i < n || u < smallest[n] || u > 0x10FFFF || (u >= 0xD800 && u <= 0xDFFF))
        return {'?', i, false};
    return {u, n, true};
}
template <detail::texte_contigu T>
constexpr utf8_char decode_utf8(const T& utf8) {
    return decode_utf8(utf8.data(), utf8.size());
}

// UTF-8 text to code page 437 bytes. Used at compile time for the tester's texts,
// which keeps them readable in the source. A character the page lacks, and a bad
// or truncated sequence, becomes '?'.
constexpr Chaine cp437(const char* utf8, std::size_t taille) {
    Chaine r;
    std::size_t i = 0;
    while (i < taille) {
        utf8_char ch = decode_utf8(utf8 + i, taille - i);
        std::uint8_t c = cp437_from_unicode(ch.code_point);
        r.ajoute(c == 0 && ch.code_point != 0 ? '?' : c);
        i += ch.length;
    }
    return r;
}
constexpr Chaine cp437(const char* utf8) {
    return cp437(utf8, detail::longueur_c(utf8));
}
template <detail::texte_contigu T>
constexpr Chaine cp437(const T& utf8) {
    return cp437(utf8.data(), utf8.size());
}

}  // namespace platform

using platform::cp437;
