// A fresh emulated PC whose DOS current directory is a folder of the test's
// own, with the program's standard output kept for reading, and the tester's
// modules that the file tests go through initialised.
#pragma once

#include <cstdio>
#include <string>

#include "console/EcranTexte.h"
#include "errors/Erreurs.h"
#include "platform/chaine_texte.h"
#include "platform/machine.h"
#include "tests/support/capture.h"
#include "tests/support/pcx_writer.h"
#include "tests/support/test_machine.h"

namespace testing_support {

struct dos_folder_machine {
    temp_folder folder;
    std::FILE* out = std::tmpfile();
    fresh_machine f;

    explicit dos_folder_machine(std::uint64_t heap_bytes = 400'000) : f(config(heap_bytes)) {
        EcranTexte::Initialise();
        Erreurs::Initialise();
    }
    ~dos_folder_machine() { std::fclose(out); }
    dos_folder_machine(const dos_folder_machine&) = delete;
    dos_folder_machine& operator=(const dos_folder_machine&) = delete;

    platform::machine_config config(std::uint64_t heap_bytes) {
        platform::machine_config c;
        c.dos_directory = folder.path();
        c.standard_output = out;
        c.heap_bytes = heap_bytes;
        return c;
    }

    // What the program printed on standard output.
    std::string output() { return testing_support::read_stream(out); }

    // Row r of the text screen as UTF-8, blanks at the end cut.
    std::string row(int r) {
        const std::uint8_t* cells = f.pc().text_memory() + r * 160;
        std::string bytes;
        for (int c = 0; c < 80; ++c)
            bytes += static_cast<char>(cells[c * 2]);
        bytes.erase(bytes.find_last_not_of(' ') + 1);
        return platform::utf8_from_cp437(bytes);
    }
};

}  // namespace testing_support
