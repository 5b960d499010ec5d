/*
 * Checks the DOS layer on a real host folder: opening, reading, seeking and closing files, the
 * codes that failures give, and the heap budget. The file and heap tests first build a machine,
 * mostly through dos_fixture, and the calls act on the current one. A failed open returns a DOS
 * code, while the later file and heap calls end the run with a runtime error. exit_code_of runs
 * such a call and gives back its code, and the fixture's stream keeps the line printed.
 */
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "platform/machine.h"
#include "platform/platform.h"
#include "tests/support/capture.h"
#include "tests/support/pcx_writer.h"
#include "tests/support/test_machine.h"

using testing_support::exit_code_of;
using testing_support::fresh_machine;
using testing_support::temp_folder;
using testing_support::write_file;

namespace {

// A machine on a folder of its own whose standard output is kept for reading.
struct dos_fixture {
    temp_folder folder;
    std::FILE* out = std::tmpfile();
    // Must stay below folder and out: members are built in the order declared, and config() reads
    // both.
    fresh_machine f{config()};

    platform::machine_config config() {
        platform::machine_config c;
        c.dos_directory = folder.path();
        c.standard_output = out;
        return c;
    }
    ~dos_fixture() { std::fclose(out); }

    std::string output() { return testing_support::read_stream(out); }
};

}  // namespace

TEST(DosOpen, NamesMatchWithoutRegardToCase) {
    dos_fixture d;
    std::filesystem::create_directories(d.folder / "Images");
    write_file(d.folder / "Images" / "MaNeTtE.PcX", {1, 2, 3});
    // Either slash, either case of the drive letter, a "." step and a ".." that stays inside the
    // folder all lead to the one file.
    for (const char* name : {"images\\manette.pcx", "IMAGES/MANETTE.PCX", "c:\\Images\\MaNeTtE.PcX",
                             "C:images\\.\\manette.pcx", "images\\..\\IMAGES\\manette.pcx"}) {
        SCOPED_TRACE(name);
        Fichier fichier;
        ASSERT_EQ(DosOuvreFichier(fichier, Chaine(name), 0), 0);
        std::uint8_t octets[3] = {};
        DosLitFichier(fichier, octets, 3);
        EXPECT_EQ(octets[2], 3);
        DosFermeFichier(fichier);
        EXPECT_FALSE(fichier.ouvert);
    }
}

TEST(DosOpen, FailuresMapOntoDosCodes) {
    dos_fixture d;
    write_file(d.folder / "file.txt", {0});
    std::filesystem::create_directories(d.folder / "sub");
    struct cas {
        const char* name;
        std::uint8_t code;
    };
    // 2 is a missing last name or an empty one. 3 is a path that leads nowhere: a folder that is
    // missing or is really a file, a trailing backslash, or a ".." above the machine's folder. 15
    // is a drive other than C, and 5 a folder opened as a file.
    const cas cases[] = {
        {"absent.pcx", 2},
        {"sub\\absent.pcx", 2},
        {"nofolder\\x.pcx", 3},
        {"file.txt\\x.pcx", 3},
        {"sub\\", 3},
        {"..\\file.txt", 3},
        {"D:file.txt", 15},
        {"a:\\file.txt", 15},
        {"sub", 5},
        {"", 2},
        {"FILE.TXT", 0},
    };
    for (const cas& c : cases) {
        SCOPED_TRACE(c.name);
        Fichier fichier;
        EXPECT_EQ(DosOuvreFichier(fichier, Chaine(c.name), 0), c.code);
        EXPECT_EQ(fichier.ouvert, c.code == 0);
        if (fichier.ouvert)
            DosFermeFichier(fichier);
    }
}

// Only a plain file opens; nothing else may make the open or the reads wait.
TEST(DosOpen, AnythingButAPlainFileIsRefusedAtOnce) {
    dos_fixture d;
    write_file(d.folder / "plain.pcx", {0});
    // An ordinary host open of a fifo for reading waits for a writer, so a wrong open would hang
    // here rather than fail.
    ASSERT_EQ(::mkfifo((d.folder / "fifo.pcx").c_str(), 0644), 0);
    // Links are followed and judged by their target: this one ends at a device and gives 5,
    // link.pcx ends at a plain file and opens. loop.pcx points to itself, reaches nothing and
    // gives 3.
    std::filesystem::create_symlink("/dev/null", d.folder / "device.pcx");
    std::filesystem::create_directory(d.folder / "folder.pcx");
    std::filesystem::create_symlink("loop.pcx", d.folder / "loop.pcx");
    std::filesystem::create_symlink("plain.pcx", d.folder / "link.pcx");
    struct cas {
        const char* name;
        std::uint8_t code;
    };
    const cas cases[] = {
        {"fifo.pcx", 5}, {"device.pcx", 5}, {"folder.pcx", 5}, {"loop.pcx", 3}, {"link.pcx", 0},
    };
    for (std::uint8_t mode : {0, 2}) {
        for (const cas& c : cases) {
            SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(mode));
            Fichier fichier;
            EXPECT_EQ(DosOuvreFichier(fichier, Chaine(c.name), mode), c.code);
            EXPECT_EQ(fichier.ouvert, c.code == 0);
            if (fichier.ouvert)
                DosFermeFichier(fichier);
        }
    }
}

TEST(DosOpen, AccessModeAgainstReadOnlyFile) {
    dos_fixture d;
    write_file(d.folder / "lecture.pcx", {0});
    ::chmod((d.folder / "lecture.pcx").c_str(), 0444);
    write_file(d.folder / "libre.pcx", {0});
    // The low three bits ask for the access: 0x40 & 7 is 0, a plain read, so the read-only file
    // opens. Modes 1 and 2 want to write and give 5 on it. 3 is no known access and gives 12 even
    // on the writable file.
    struct cas {
        const char* name;
        std::uint8_t mode;
        std::uint8_t code;
    };
    // Sharing bits (4..6) do not change the access asked for.
    const cas cases[] = {{"lecture.pcx", 0, 0}, {"lecture.pcx", 0x40, 0}, {"lecture.pcx", 1, 5},
                         {"lecture.pcx", 2, 5}, {"libre.pcx", 2, 0},      {"libre.pcx", 1, 0},
                         {"libre.pcx", 3, 12}};
    for (const cas& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
        Fichier fichier;
        EXPECT_EQ(DosOuvreFichier(fichier, Chaine(c.name), c.mode), c.code);
        // The machine keeps the whole mode byte, sharing bits included, and does so when the open
        // fails too.
        EXPECT_EQ(platform::current().dos().open_mode, c.mode);
        if (fichier.ouvert)
            DosFermeFichier(fichier);
    }
}

TEST(DosOpen, NameIsCutAt79CharactersAndAtNul) {
    dos_fixture d;
    std::string name79(79, 'a');
    write_file(d.folder / name79, {7});
    Fichier longer;
    // 79 + 5 characters go in, and the first 79 are the file's name; uncut, it would not be found.
    EXPECT_EQ(DosOuvreFichier(longer, Chaine(name79 + "bcdef"), 0), 0);
    DosFermeFichier(longer);
    write_file(d.folder / "x.pcx", {7});
    Fichier nul;
    // The length is given because a string made from the literal alone would end at the NUL: 5
    // characters, the NUL, 9 more and the closing NUL make 16.
    EXPECT_EQ(DosOuvreFichier(nul, Chaine(std::string("x.pcx\0..\\..\\etc", 16)), 0), 0);
    DosFermeFichier(nul);
}

TEST(DosOpen, HandlesFiveToNineteenThenTooManyOpenFiles) {
    dos_fixture d;
    write_file(d.folder / "f", {0});
    Fichier fichiers[16];
    // Fifteen opens of one file use up handles 5 to 19, so the sixteenth gives 4.
    for (int i = 0; i < 15; ++i) {
        ASSERT_EQ(DosOuvreFichier(fichiers[i], Chaine("f"), 0), 0);
        EXPECT_EQ(fichiers[i].handle, 5 + i);
    }
    EXPECT_EQ(DosOuvreFichier(fichiers[15], Chaine("f"), 0), 4);
    DosFermeFichier(fichiers[3]);
    EXPECT_EQ(DosOuvreFichier(fichiers[15], Chaine("f"), 0), 0);
    // fichiers[3] had handle 5 + 3 = 8, the only one free again.
    EXPECT_EQ(fichiers[15].handle, 8);
}

// A file opened for reading only is served from memory, one opened for
// reading and writing from the host file: both answer alike.
TEST(DosFile, SizeKeepsThePositionAndSeekMovesIt) {
    for (std::uint8_t mode : {0, 2}) {
        SCOPED_TRACE(mode);
        dos_fixture d;
        write_file(d.folder / "f", {10, 11, 12, 13, 14});
        Fichier fichier;
        ASSERT_EQ(DosOuvreFichier(fichier, Chaine("f"), mode), 0);
        // From position 2, one byte gives 12 and moves to 3, and two more give 13 and 14. Asking
        // for the size in between must put back any position it moves.
        DosPlaceFichier(fichier, 2);
        EXPECT_EQ(DosTailleFichier(fichier), 5u);
        EXPECT_EQ(DosPositionFichier(fichier), 2u);
        std::uint8_t b[3] = {};
        DosLitFichier(fichier, b, 1);
        EXPECT_EQ(b[0], 12);
        EXPECT_EQ(DosPositionFichier(fichier), 3u);
        DosLitFichier(fichier, b, 2);
        EXPECT_EQ(b[0], 13);
        EXPECT_EQ(b[1], 14);
        DosPlaceFichier(fichier, 0);
        DosLitFichier(fichier, b, 3);
        EXPECT_EQ(b[2], 12);
        EXPECT_EQ(DosPositionFichier(fichier), 3u);
        DosFermeFichier(fichier);
    }
}

TEST(DosFile, FailuresPrintTheRuntimeErrorLineAndEnd) {
    struct cas {
        const char* what;
        void (*run)(Fichier&);
        int code;
        const char* line;
    };
    const cas cases[] = {
        {"short read",
         [](Fichier& f) {
             std::uint8_t buf[8] = {};
             DosLitFichier(f, buf, 8);
         },
         100, "Runtime error 100 at 3F00:0001.\r\n"},
        {"read past a seek beyond the end",
         [](Fichier& f) {
             // The seek is accepted even this far out; the error comes only with the read that
             // finds no bytes.
             DosPlaceFichier(f, 0xFFFFFF00u);
             std::uint8_t b = 0;
             DosLitFichier(f, &b, 1);
         },
         100, "Runtime error 100 at 3F00:0001.\r\n"},
        {"read after close",
         [](Fichier& f) {
             DosFermeFichier(f);
             std::uint8_t b = 0;
             DosLitFichier(f, &b, 1);
         },
         103, "Runtime error 103 at 3F00:0001.\r\n"},
        {"size of a closed file",
         [](Fichier& f) {
             DosFermeFichier(f);
             DosTailleFichier(f);
         },
         103, "Runtime error 103 at 4202:0003.\r\n"},
        {"close twice",
         [](Fichier& f) {
             DosFermeFichier(f);
             DosFermeFichier(f);
         },
         103, "Runtime error 103 at 3E00:0005.\r\n"},
        {"handle DOS does not know",
         [](Fichier& f) {
             // The Fichier is still marked open, so the call passes the closed-file check (103)
             // and fails on the handle itself.
             f.handle = 30;
             DosPositionFichier(f);
         },
         6, "Runtime error 006 at 4201:0004.\r\n"},
    };
    for (const cas& c : cases)
        for (std::uint8_t mode : {0, 2}) {
            SCOPED_TRACE(std::string(c.what) + ", mode " + std::to_string(mode));
            // A new machine for each run, so the output holds this case's line alone.
            dos_fixture d;
            write_file(d.folder / "f", {1, 2, 3, 4});
            Fichier fichier;
            ASSERT_EQ(DosOuvreFichier(fichier, Chaine("f"), mode), 0);
            EXPECT_EQ(exit_code_of([&] { c.run(fichier); }), c.code);
            // The code is padded to three digits, and the address goes with the call, not with the
            // error: reading gives 3F00:0001 for 100 and for 103 alike.
            EXPECT_EQ(d.output(), c.line);
        }
}

TEST(DosFile, AnEmptyFileHasNothingToRead) {
    dos_fixture d;
    write_file(d.folder / "f", {});
    Fichier fichier;
    ASSERT_EQ(DosOuvreFichier(fichier, Chaine("f"), 0), 0);
    EXPECT_EQ(DosTailleFichier(fichier), 0u);
    std::uint8_t b = 0;
    // Opening and sizing an empty file are no errors; asking it for one byte is a short read.
    EXPECT_EQ(exit_code_of([&] { DosLitFichier(fichier, &b, 1); }), 100);
}

TEST(DosFile, ReadingAFileOpenedForWritingIsDenied) {
    dos_fixture d;
    write_file(d.folder / "f", {1, 2});
    Fichier fichier;
    // The open succeeds; the denial comes at the read, as a runtime error.
    ASSERT_EQ(DosOuvreFichier(fichier, Chaine("f"), 1), 0);
    std::uint8_t b = 0;
    EXPECT_EQ(exit_code_of([&] { DosLitFichier(fichier, &b, 1); }), 5);
    EXPECT_EQ(d.output(), "Runtime error 005 at 3F00:0001.\r\n");
}

TEST(DosErrors, HostErrorsMapOntoDosAndDeviceCodes) {
    struct cas {
        int e;
        std::uint8_t open_code;
        // The same errno can differ once the file is open: EROFS is 5 at the open but 150 here.
        // Codes that only make sense for an open, such as ENOENT's 2, become the general 162.
        std::uint8_t io_code;
    };
    const cas cases[] = {{ENOENT, 2, 162}, {ENOTDIR, 3, 162}, {EMFILE, 4, 162}, {EACCES, 5, 162},
                         {EIO, 162, 162},  {ENXIO, 152, 152}, {EROFS, 5, 150}};
    for (const cas& c : cases) {
        SCOPED_TRACE(c.e);
        EXPECT_EQ(platform::dos_open_error_from_errno(c.e), c.open_code);
        EXPECT_EQ(platform::dos_io_error_from_errno(c.e), c.io_code);
    }
}

TEST(DosHeap, BudgetAllocationAndReturn) {
    platform::machine_config c;
    c.heap_bytes = 1000;
    fresh_machine f(c);
    EXPECT_EQ(MemoireLibre(), 1000u);
    void* a = AlloueMemoire(600);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(MemoireLibre(), 400u);
    void* b = AlloueMemoire(400);
    EXPECT_EQ(MemoireLibre(), 0u);
    // The caller passes the size back with the block. The first block may go while the second is
    // still held: 0 + 600 = 600.
    LibereMemoire(a, 600);
    EXPECT_EQ(MemoireLibre(), 600u);
    LibereMemoire(b, 400);
    EXPECT_EQ(MemoireLibre(), 1000u);
}

TEST(DosHeap, FailuresAreRuntimeErrors) {
    dos_fixture d;
    std::uint32_t libre = MemoireLibre();
    // One byte over the budget is refused, and the refusal must leave the budget as it was.
    EXPECT_EQ(exit_code_of([&] { AlloueMemoire(libre + 1); }), 203);
    EXPECT_EQ(MemoireLibre(), libre);
    int pas_du_tas = 0;
    EXPECT_EQ(exit_code_of([&] { LibereMemoire(&pas_du_tas, 4); }), 204);
    EXPECT_EQ(d.output(), "Runtime error 203 at 4800:0006.\r\nRuntime error 204 at 4900:0007.\r\n");
}
