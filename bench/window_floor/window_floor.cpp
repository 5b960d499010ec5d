// The least a window can do to show a 320x200 8-bit display that changes a
// little each frame: the floor the window host's processor use is measured
// against (bench/window_bench.sh runs both in the same Xvfb).
//
// Once a frame, 70 times a second: take SDL's events, change the frame as a
// moving stick changes the tester's screen (a 4x4 marker going round a circle
// and two lines of eight rows of figures: about 25 rows in four bands), keep
// a copy of the 8-bit frame and compare it row by row, convert the rows that
// changed through a 256-entry palette, scale only those with the window
// host's own scaler onto the window's surface, and send only those rows to
// the display. With --still nothing changes after the first frame. With
// --joysticks SDL also watches the joysticks, as the window host does (each
// look at the events then asks the system whether one came or went).
//
//   window_floor [--still] [--joysticks] [--scaler sharp|nearest] [--scale N]
//
// Runs until the window is closed or SIGTERM.
#include <SDL.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include "host/sdl/display.h"
#include "platform/host.h"

namespace {

constexpr int width = 320;
constexpr int height = 200;

void change_frame(std::vector<std::uint8_t>& frame, std::uint64_t n) {
    // The marker: off where it was, on where it goes.
    static int marker_x = -1, marker_y = -1;
    auto square = [&](int x0, int y0, std::uint8_t colour) {
        for (int y = y0; y < y0 + 4; ++y)
            std::memset(&frame[static_cast<std::size_t>(y) * width + x0], colour, 4);
    };
    if (marker_x >= 0)
        square(marker_x, marker_y, 0);
    marker_x = 160 + static_cast<int>(60 * std::sin(static_cast<double>(n) / 20));
    marker_y = 50 + static_cast<int>(40 * std::cos(static_cast<double>(n) / 20));
    square(marker_x, marker_y, 15);
    // The figures: two lines of text whose digits change every frame.
    for (int line = 0; line < 2; ++line) {
        for (int y = 100 + 8 * line; y < 108 + 8 * line; ++y) {
            std::uint8_t* row = &frame[static_cast<std::size_t>(y) * width];
            for (int x = 200; x < 248; ++x)
                row[x] =
                    static_cast<std::uint8_t>(((x * 7 + y * 3 + static_cast<int>(n)) & 8) ? 15 : 1);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    bool still = false;
    Uint32 subsystems = SDL_INIT_VIDEO;
    host::window_scaler scaler = host::window_scaler::sharp;
    int scale = 3;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        if (a == "--still") {
            still = true;
        } else if (a == "--joysticks") {
            subsystems |= SDL_INIT_JOYSTICK | SDL_INIT_GAMECONTROLLER;
        } else if (a == "--scaler" && i + 1 < argc) {
            scaler = std::string(argv[++i]) == "nearest" ? host::window_scaler::nearest
                                                         : host::window_scaler::sharp;
        } else if (a == "--scale" && i + 1 < argc) {
            scale = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr,
                         "usage: window_floor [--still] [--joysticks] [--scaler sharp|nearest] "
                         "[--scale N]\n");
            return 2;
        }
    }
    // The window's own surface, as the window host draws on it (no renderer
    // behind it).
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");
    if (SDL_Init(subsystems) != 0) {
        std::fprintf(stderr, "window_floor: %s\n", SDL_GetError());
        return 1;
    }
    SDL_Window* window = SDL_CreateWindow("window floor", SDL_WINDOWPOS_CENTERED,
                                          SDL_WINDOWPOS_CENTERED, 320 * scale, 240 * scale, 0);
    SDL_Surface* surface = window != nullptr ? SDL_GetWindowSurface(window) : nullptr;
    if (surface == nullptr || surface->format->BytesPerPixel != 4) {
        std::fprintf(stderr, "window_floor: no 32-bit window surface: %s\n", SDL_GetError());
        return 1;
    }

    std::array<std::uint32_t, 256> palette{};
    for (std::size_t i = 0; i < palette.size(); ++i)
        palette[i] = SDL_MapRGB(surface->format, static_cast<Uint8>(i * 3),
                                static_cast<Uint8>(i * 5), static_cast<Uint8>(i * 7));
    std::vector<std::uint8_t> frame(width * height, 0);
    std::vector<std::uint8_t> shown(width * height, 0xFF);  // differs everywhere at first
    host::packed_frame picture{width, height, std::vector<std::uint32_t>(width * height)};
    const host::screen_rect fit = host::fit_frame(surface->w, surface->h, width, height, true);
    SDL_FillRect(surface, nullptr, SDL_MapRGB(surface->format, 0, 0, 0));
    SDL_UpdateWindowSurface(window);

    const auto start = std::chrono::steady_clock::now();
    std::vector<host::row_band> bands;
    std::vector<SDL_Rect> rects;
    for (std::uint64_t n = 0;; ++n) {
        SDL_Event e{};
        while (SDL_PollEvent(&e) != 0) {
            if (e.type == SDL_QUIT) {
                SDL_DestroyWindow(window);
                SDL_Quit();
                return 0;
            }
        }
        if (!still || n == 0)
            change_frame(frame, n);

        bands.clear();
        for (int y = 0; y < height; ++y) {
            const std::size_t at = static_cast<std::size_t>(y) * width;
            if (std::memcmp(&shown[at], &frame[at], width) == 0)
                continue;
            std::memcpy(&shown[at], &frame[at], width);
            for (std::size_t p = at; p < at + width; ++p)
                picture.pixels[p] = palette[frame[p]];
            if (!bands.empty() && bands.back().last == y)
                bands.back().last = y + 1;
            else
                bands.push_back({y, y + 1});
        }
        if (!bands.empty()) {
            rects.clear();
            auto* pixels = static_cast<std::uint32_t*>(surface->pixels);
            for (const host::row_band& band : bands) {
                host::row_band rows =
                    host::scale_frame_rows(scaler, picture, band, pixels, surface->pitch / 4, fit);
                rects.push_back({fit.x, rows.first, fit.w, rows.last - rows.first});
            }
            SDL_UpdateWindowSurfaceRects(window, rects.data(), static_cast<int>(rects.size()));
        }
        std::this_thread::sleep_until(start +
                                      std::chrono::microseconds(platform::frame_start_us(n + 1)));
    }
}
