// Writes the soak run's input script to standard output: random keys (menus
// opened, moved in and closed, R, keys that nothing acts on), stick moves,
// buttons and hats, unplugging and plugging, axes that time out and raw
// button lines, for FRAMES frames of virtual time.
//
// The output depends only on SEED and FRAMES: the generator has its own
// random numbers (splitmix64) and formats only integers, so every machine and
// standard library writes the same bytes. Frames never decrease from a line to
// the next, and every event group ends before the two closing lines (lines F,
// then Esc five frames later, at FRAMES - 20).
//
//   make_soak SEED FRAMES
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <string>
#include <string_view>

namespace {

class splitmix64 {
  public:
    explicit splitmix64(std::uint64_t seed) : state_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (state_ += 0x9E3779B97F4A7C15u);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9u;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBu;
        return z ^ (z >> 31);
    }
    // 0 .. n-1; the bias of a modulo of 64 bits by a small n is far below anything a soak notices.
    std::uint64_t below(std::uint64_t n) { return next() % n; }

  private:
    std::uint64_t state_;
};

// The longest stretch of frames one event group spans from its first line to
// its last: a menu of 5 moves and its end (6 steps of at most 10 frames).
constexpr std::uint64_t longest_group = 60;

class writer {
  public:
    writer(std::uint64_t seed, std::uint64_t frames)
        : random_(seed), seed_(seed), frames_(frames) {}

    std::string script() {
        // Short runs still get their opening and closing lines in order.
        const std::uint64_t last = (frames_ < 40 ? 40 : frames_) - 20;
        out_ = "# soak run, seed ";
        out_ += std::to_string(seed_);
        out_ += ", ";
        out_ += std::to_string(frames_);
        out_ += " frames\n";
        line(0, {"stick 0 0 0 0"});
        line(5, {"key enter"});
        std::uint64_t frame = 10;
        while (frame + longest_group < last) {
            frame = group(frame);
            frame += 1 + random_.below(200);
        }
        line(last, {"lines F"});
        line(last + 5, {"key esc"});
        return out_;
    }

  private:
    // One group of events from `frame`; returns the frame of its last line.
    std::uint64_t group(std::uint64_t frame) {
        static const char* const hat_directions[] = {"centre", "up", "down", "left", "right"};
        static const char* const menu_moves[] = {"up", "down", "left", "right", "r"};
        static const char* const menu_ends[] = {"enter", "space", "esc"};
        static const char* const ignored[] = {"a",  "left", "right", "up", "down",
                                              "f1", "f10",  "x",     "1",  "enter"};
        switch (random_.below(14)) {
            case 0:
            case 1:
            case 2: {
                std::string s = "stick";
                for (int axis = 0; axis < 4; ++axis) {
                    s += ' ';
                    s += position();
                }
                line(frame, {s});
                break;
            }
            case 3:
                line(frame, {"press ", std::to_string(1 + random_.below(6))});
                break;
            case 4:
                line(frame, {"release ", std::to_string(1 + random_.below(6))});
                break;
            case 5: {
                // One draw a statement: the order of the draws is then the same
                // whatever the compiler (that of the operands of + is not).
                const char* direction = hat_directions[random_.below(5)];
                std::string hat = std::to_string(1 + random_.below(2));
                line(frame, {"hat ", hat, " ", direction});
                break;
            }
            case 6: {
                // The type menu: a few moves, then a choice or a cancel.
                line(frame, {"key space"});
                std::uint64_t moves = random_.below(5);
                for (std::uint64_t i = 0; i < moves; ++i) {
                    frame += 1 + random_.below(10);
                    line(frame, {"key ", menu_moves[random_.below(5)]});
                }
                frame += 1 + random_.below(10);
                line(frame, {"key ", menu_ends[random_.below(3)]});
                break;
            }
            case 7:
                line(frame, {"key r"});
                break;
            case 8:
                line(frame, {"key ", ignored[random_.below(10)]});
                break;
            case 9:
                line(frame, {"unplug"});
                frame += 1 + random_.below(50);
                line(frame, {"plug"});
                break;
            case 10: {
                // An axis that never falls: every sample times out until the stick moves again.
                std::string a = std::to_string(24 + random_.below(1100));
                std::string b = std::to_string(24 + random_.below(1100));
                line(frame, {"counts ", a, " - ", b, " -"});
                frame += 1 + random_.below(30);
                line(frame, {"stick 0 0 0 0"});
                break;
            }
            case 11: {
                static const char hex[] = "0123456789ABCDEF";
                line(frame, {"lines ", std::string_view(&hex[random_.below(16)], 1)});
                break;
            }
            default:
                break;  // a quiet stretch
        }
        return frame;
    }

    // -1.00 .. 1.00 in steps of 0.01.
    std::string position() {
        int v = static_cast<int>(random_.below(201)) - 100;
        char text[16];
        std::snprintf(text, sizeof text, "%s%d.%02d", v < 0 ? "-" : "", std::abs(v) / 100,
                      std::abs(v) % 100);
        return text;
    }

    // A line of the script: the frame, then the pieces of the event.
    void line(std::uint64_t frame, std::initializer_list<std::string_view> event) {
        out_ += std::to_string(frame);
        out_ += ' ';
        for (std::string_view piece : event)
            out_ += piece;
        out_ += '\n';
    }

    splitmix64 random_;
    std::uint64_t seed_;
    std::uint64_t frames_;
    std::string out_;
};

bool parse_number(const char* text, std::uint64_t& value) {
    if (text[0] < '0' || text[0] > '9')
        return false;
    char* end = nullptr;
    errno = 0;
    unsigned long long v = std::strtoull(text, &end, 10);
    if (errno != 0 || *end != '\0')
        return false;
    value = v;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    std::uint64_t seed = 0;
    std::uint64_t frames = 0;
    if (argc != 3 || !parse_number(argv[1], seed) || !parse_number(argv[2], frames) ||
        frames > 100'000'000) {
        std::fprintf(stderr, "usage: make_soak SEED FRAMES (FRAMES at most 100000000)\n");
        return 64;
    }
    writer w(seed, frames);
    std::string text = w.script();
    if (std::fwrite(text.data(), 1, text.size(), stdout) != text.size() || std::fflush(stdout) != 0)
        return 74;
    return 0;
}
