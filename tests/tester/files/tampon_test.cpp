/*
 * Checks the read buffer that stands between a file and its byte by byte reader. A test opens
 * Tampon::FichierLecture, may move its position, then calls AlloueTampon, which sizes the buffer
 * from the free memory and the file and takes an end offset, or -1 for the end of the file.
 * LitOctet then delivers bytes and refills as needed, while Restants and Consomme give access to
 * the buffered bytes directly; both ways share one position. The file and buffer are shared by the
 * whole program, so the order open, allocate, read, release matters.
 */
#include "files/Tampon.h"

#include <gtest/gtest.h>

#include <numeric>
#include <vector>

#include "tests/tester/files/dos_folder.h"

using testing_support::dos_folder_machine;
using testing_support::exit_code_of;
using testing_support::write_file;

namespace {

// A file of n bytes counting 1, 2, 3, ... (mod 251, never 0, so a 0 from
// LitOctet is the end and not data).
std::vector<std::uint8_t> counting(std::size_t n) {
    // The period 251 does not divide the 1000 bytes of a buffer, so a fill delivered twice or left
    // out shows as wrong values.
    std::vector<std::uint8_t> v(n);
    for (std::size_t i = 0; i < n; ++i)
        v[i] = static_cast<std::uint8_t>(i % 251 + 1);
    return v;
}

void open_lecture(const char* name) {
    Chaine nom(name);
    // ASSERT_EQ needs a function returning void, and a failure leaves only this helper, not the
    // test that called it.
    ASSERT_EQ(DosOuvreFichier(Tampon::FichierLecture, nom, 0), 0);
}

}  // namespace

TEST(AlloueTampon, SizeIsTheLeastOfFreeMemoryFileAndLimit) {
    struct cas {
        std::uint64_t heap;
        std::size_t file;
        std::int32_t taille;
    };
    const cas cases[] = {
        {400'000, 100, 100},        // a small file gets its own size
        {400'000, 70'000, 65'535},  // a large one the largest block
        {300, 1'000, 300},          // little memory: all of it
        {256, 1'000, 256},          // exactly enough
    };
    for (const cas& c : cases) {
        SCOPED_TRACE(c.file);
        dos_folder_machine d(c.heap);
        write_file(d.folder / "f", counting(c.file));
        open_lecture("f");
        Tampon::AlloueTampon(-1);
        EXPECT_EQ(Tampon::TailleTampon, c.taille);
        // The free memory falls by exactly the buffer's size and comes back in full after the
        // release.
        EXPECT_EQ(MemoireLibre(), c.heap - static_cast<std::uint64_t>(c.taille));
        Tampon::LibereTampon();
        EXPECT_EQ(MemoireLibre(), c.heap);
        DosFermeFichier(Tampon::FichierLecture);
    }
}

TEST(AlloueTampon, BelowTheMinimumShowsWhatIsMissing) {
    // One byte below the minimum of 256, hence the 1 reported as missing. The file has only 10
    // bytes, so the minimum concerns free memory and not the size of the buffer.
    dos_folder_machine d(255);
    write_file(d.folder / "f", counting(10));
    open_lecture("f");
    EXPECT_EQ(exit_code_of([] { Tampon::AlloueTampon(-1); }), 1);
    EXPECT_EQ(d.row(0), "Erreur lors de l'allouage du tampon de lecture dans le fichier :");
    EXPECT_EQ(d.row(1), "└> Mémoire libre insuffisante.");
    EXPECT_EQ(d.row(2), "(manque:1 octets)");
}

TEST(LitOctet, DeliversTheStretchInOrderAcrossFillsThenZeros) {
    // A buffer of 1000 bytes (the heap's budget) and stretches that end
    // inside a fill, on a fill's boundary, and at the end of the file.
    struct cas {
        std::size_t file;
        std::uint32_t start;
        std::int32_t limite;
    };
    // limite is an offset in the file and is itself excluded: 10 to 2010 is 2000 bytes, or two
    // fills, and 128 to 2733 is 2605, or two fills and 605 bytes.
    const cas cases[] = {
        {3'500, 0, -1},                        // last fill shorter than the buffer
        {3'000, 0, -1},                        // a multiple of the buffer
        {3'500, 10, 2'010},                    // a stretch of exactly two buffers
        {3'500, 128, 2'733}, {5'000, 20, 21},  // one byte
    };
    for (const cas& c : cases) {
        SCOPED_TRACE(c.limite);
        dos_folder_machine d(1'000);
        std::vector<std::uint8_t> data = counting(c.file);
        write_file(d.folder / "f", data);
        open_lecture("f");
        DosPlaceFichier(Tampon::FichierLecture, c.start);
        Tampon::AlloueTampon(c.limite);
        // The size follows the heap and the file, not the stretch: even the stretch of one byte
        // gets a buffer of 1000.
        ASSERT_EQ(Tampon::TailleTampon, 1'000);
        std::size_t fin = c.limite < 0 ? c.file : static_cast<std::size_t>(c.limite);
        std::vector<std::uint8_t> lus;
        for (std::size_t i = c.start; i < fin; ++i)
            lus.push_back(Tampon::LitOctet());
        EXPECT_TRUE(std::equal(lus.begin(), lus.end(), data.begin() + c.start));
        // The flag is already set once the last byte is delivered, without a further read to
        // discover the end.
        EXPECT_TRUE(Tampon::FinAtteinte);
        // So many calls would take a 16-bit counter round several times; the end must hold however
        // often LitOctet is called.
        for (int i = 0; i < 300'000; ++i)
            ASSERT_EQ(Tampon::LitOctet(), 0) << i;
        // The last fill stopped at the limit, so the file position is right behind the stretch.
        EXPECT_EQ(DosPositionFichier(Tampon::FichierLecture), fin);
        DosFermeFichier(Tampon::FichierLecture);
        Tampon::LibereTampon();
    }
}

TEST(LitOctet, EndLimitAtOrBelowThePositionIsAnEmptyStretch) {
    // The position is 128, so the limits are equal to it, below it and zero; 0 is a real limit,
    // and only the negative value used elsewhere means the end of the file.
    for (std::int32_t limite : {128, 100, 0}) {
        SCOPED_TRACE(limite);
        dos_folder_machine d;
        write_file(d.folder / "f", counting(500));
        open_lecture("f");
        DosPlaceFichier(Tampon::FichierLecture, 128);
        Tampon::AlloueTampon(limite);
        // The end is known as soon as the buffer is allocated, before the first read.
        EXPECT_TRUE(Tampon::FinAtteinte);
        EXPECT_EQ(Tampon::LitOctet(), 0);
        EXPECT_EQ(DosPositionFichier(Tampon::FichierLecture), 128u);
        EXPECT_EQ(d.output(), "");
        Tampon::LibereTampon();
    }
}

TEST(LitOctet, EndLimitBeyondTheFileStopsWithCode100) {
    dos_folder_machine d(1'000);
    write_file(d.folder / "f", counting(1'500));
    open_lecture("f");
    // The limit promises 100 bytes more than the file holds; the second fill falls short at 1500,
    // and that is a run-time error, not a quiet end.
    Tampon::AlloueTampon(1'600);
    int code = exit_code_of([] {
        for (int i = 0; i < 1'600; ++i)
            Tampon::LitOctet();
    });
    EXPECT_EQ(code, 100);
    EXPECT_EQ(d.output(), "Runtime error 100 at 3F00:0001.\r\n");
}

TEST(Restants, NothingOnceTheDataHasEnded) {
    dos_folder_machine d(1'000);
    write_file(d.folder / "f", counting(1'500));
    open_lecture("f");
    Tampon::AlloueTampon(1'200);
    std::uint16_t n = 0;
    // Restants only looks: it sets n to the number of unread bytes and returns where they start.
    // Consomme is what moves the position.
    const std::uint8_t* p = Tampon::Restants(n);
    ASSERT_EQ(n, 1'000);
    EXPECT_EQ(p[999], counting(1'000)[999]);
    Tampon::Consomme(1'000);  // used up: the next fill holds the last 200
    Tampon::Restants(n);
    EXPECT_EQ(n, 200);
    Tampon::Consomme(150);
    // 1000 + 150 bytes are used up, so the next one is at offset 1150. LitOctet takes it from the
    // same buffer, leaving 200 - 150 - 1 = 49.
    EXPECT_EQ(Tampon::LitOctet(), counting(1'151)[1'150]);
    Tampon::Restants(n);
    EXPECT_EQ(n, 49);
    Tampon::Consomme(49);
    // Using up the last bytes through Consomme sets the flag just as LitOctet does.
    EXPECT_TRUE(Tampon::FinAtteinte);
    Tampon::Restants(n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(Tampon::LitOctet(), 0);
    Tampon::LibereTampon();
}
