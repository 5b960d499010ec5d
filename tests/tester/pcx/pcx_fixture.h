// A fresh emulated PC with the modules the picture reader goes through
// initialised, a DOS folder of its own and a mode already launched.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "draw/Palette.h"
#include "files/Fichiers.h"
#include "files/Tampon.h"
#include "pcx/ImagePCX.h"
#include "tests/tester/files/dos_folder.h"
#include "vesa/Vesa2.h"

namespace testing_support {

struct pcx_machine : dos_folder_machine {
    explicit pcx_machine(int width = 320, int height = 200, int bits = 8,
                         std::uint64_t heap_bytes = 400'000)
        : dos_folder_machine(heap_bytes) {
        Fichiers::Initialise();
        Palette::Initialise();
        Tampon::Initialise();
        Vesa2::Initialise();
        ImagePCX::Initialise();
        Vesa2::LanceMode(static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height),
                         static_cast<std::uint8_t>(bits));
    }

    // Writes the picture as `name` in the DOS folder and shows it at (x, y).
    int show(const std::vector<std::uint8_t>& file, std::int16_t x = 0, std::int16_t y = 0,
             const std::string& name = "image.pcx") {
        write_file(folder / name, file);
        return exit_code_of([&] { ImagePCX::AfficheImagePCX(x, y, Chaine(name)); });
    }

    // Video memory from offset 0, where the display starts.
    std::uint8_t vram(std::size_t offset) { return f.pc().video_memory()[offset]; }
};

}  // namespace testing_support
