// make_icon: the desktop icon, a joystick drawn for it: a round base with two
// buttons, the shaft in its rubber boot, and the handle with its hat and
// trigger, on a transparent background. The drawing is made of a few shapes on
// a 256-unit square and keeps clear of a band along every edge, so that
// nothing is cut at any size. Each pixel is the average of 8x8 samples, so the
// small sizes stay smooth. The same size always gives the same bytes.
//
//   make_icon OUTPUT.png SIZE     SIZE: 16 to 1024 pixels a side
//
// Exit codes: 0, 64 for a bad command line, 74 when the PNG cannot be written.
#include <png.h>

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace tools {

namespace {

constexpr double canvas = 256.0;
constexpr int samples = 8;  // a side of the grid of samples in each pixel

struct point {
    double x;
    double y;
};

struct colour {
    double r;
    double g;
    double b;
};

// A shape is its signed distance: negative inside, positive outside, in canvas units.
using distance_fn = std::function<double(point)>;
using paint_fn = std::function<colour(point)>;

struct layer {
    distance_fn distance;
    paint_fn paint;
};

double ellipse(point p, point centre, double rx, double ry) {
    // Not an exact distance, but close to one near the outline, where it matters: the
    // ellipse's implicit function divided by the length of its gradient.
    const double dx = p.x - centre.x;
    const double dy = p.y - centre.y;
    const double k0 = std::hypot(dx / rx, dy / ry);
    const double k1 = std::hypot(dx / (rx * rx), dy / (ry * ry));
    if (k1 == 0)
        return -std::min(rx, ry);
    return k0 * (k0 - 1.0) / k1;
}

double rounded_box(point p, point low, point high, double radius) {
    const double cx = (low.x + high.x) / 2;
    const double cy = (low.y + high.y) / 2;
    const double hx = (high.x - low.x) / 2 - radius;
    const double hy = (high.y - low.y) / 2 - radius;
    const double qx = std::abs(p.x - cx) - hx;
    const double qy = std::abs(p.y - cy) - hy;
    const double outside = std::hypot(std::max(qx, 0.0), std::max(qy, 0.0));
    return outside + std::min(std::max(qx, qy), 0.0) - radius;
}

// A trapezoid symmetric about x = cx: half-width `top` at y0, `bottom` at y1.
double trapezoid(point p, double cx, double y0, double y1, double top, double bottom) {
    const double t = std::clamp((p.y - y0) / (y1 - y0), 0.0, 1.0);
    const double half = top + (bottom - top) * t;
    return std::max({std::abs(p.x - cx) - half, y0 - p.y, p.y - y1});
}

double diamond(point p, point centre, double radius) {
    return (std::abs(p.x - centre.x) + std::abs(p.y - centre.y) - radius) / std::sqrt(2.0);
}

paint_fn flat(colour c) {
    return [c](point) { return c; };
}

// Lighter at the top (y0), darker at the bottom (y1), as lit from above.
paint_fn vertical(colour top, colour bottom, double y0, double y1) {
    return [=](point p) {
        const double t = std::clamp((p.y - y0) / (y1 - y0), 0.0, 1.0);
        return colour{top.r + (bottom.r - top.r) * t, top.g + (bottom.g - top.g) * t,
                      top.b + (bottom.b - top.b) * t};
    };
}

// Lighter on the left, where the light falls on a round handle.
paint_fn horizontal(colour left, colour right, double x0, double x1) {
    return [=](point p) {
        const double t = std::clamp((p.x - x0) / (x1 - x0), 0.0, 1.0);
        return colour{left.r + (right.r - left.r) * t, left.g + (right.g - left.g) * t,
                      left.b + (right.b - left.b) * t};
    };
}

// Each shape with a dark outline `stroke` units wide around it, then the shape itself.
void add_outlined(std::vector<layer>& layers, const distance_fn& shape, const paint_fn& paint,
                  double stroke) {
    constexpr colour outline{0.10, 0.10, 0.12};
    layers.push_back({[shape, stroke](point p) { return shape(p) - stroke; }, flat(outline)});
    layers.push_back({shape, paint});
}

// The joystick, back to front, outlines included inside x 23..233, y 19..235: at least
// 16 units (a sixteenth of the side) from every edge.
std::vector<layer> joystick() {
    constexpr colour red_light{0.93, 0.30, 0.27};
    constexpr colour red_dark{0.62, 0.08, 0.08};
    constexpr colour grey_light{0.80, 0.81, 0.84};
    constexpr colour grey_mid{0.55, 0.56, 0.60};
    constexpr colour grey_dark{0.30, 0.31, 0.34};
    constexpr colour black{0.13, 0.13, 0.15};
    constexpr double stroke = 5.0;
    std::vector<layer> layers;

    // Each shape as a function of the point, named for what it draws.
    const distance_fn base_side = [](point p) { return ellipse(p, {128, 198}, 100, 32); };
    const distance_fn base_top = [](point p) { return ellipse(p, {128, 186}, 100, 30); };
    const distance_fn boot = [](point p) { return trapezoid(p, 146, 150, 190, 16, 30); };
    const distance_fn shaft = [](point p) { return rounded_box(p, {138, 104}, {154, 156}, 3); };
    const distance_fn handle = [](point p) { return rounded_box(p, {108, 24}, {184, 116}, 22); };
    const distance_fn trigger = [](point p) { return rounded_box(p, {96, 64}, {116, 92}, 6); };
    const distance_fn hat_ring = [](point p) { return ellipse(p, {146, 56}, 22, 22); };
    const distance_fn hat = [](point p) { return diamond(p, {146, 56}, 16); };

    // The base, its two buttons on the left, the boot and the shaft, the handle
    // with its trigger in front on the left and its hat on top.
    add_outlined(layers, base_side, flat(grey_dark), stroke);
    add_outlined(layers, base_top, vertical(grey_light, grey_mid, 156, 216), stroke);
    for (point centre : {point{60, 188}, point{88, 202}}) {
        const distance_fn button = [centre](point p) { return ellipse(p, centre, 12, 9); };
        add_outlined(layers, button, vertical(red_light, red_dark, centre.y - 9, centre.y + 9),
                     3.0);
    }
    add_outlined(layers, boot, vertical(grey_dark, black, 150, 190), stroke);
    add_outlined(layers, shaft, horizontal(grey_mid, black, 138, 154), stroke);
    add_outlined(layers, handle, horizontal(grey_light, grey_mid, 108, 184), stroke);
    add_outlined(layers, trigger, vertical(red_light, red_dark, 64, 92), 4.0);
    add_outlined(layers, hat_ring, flat(grey_dark), 3.0);
    layers.push_back({hat, vertical(red_light, red_dark, 40, 72)});
    return layers;
}

struct rgba_picture {
    int side = 0;
    std::vector<std::uint8_t> rgba;
};

// Each pixel: the share of its samples that some shape covers (alpha), and the
// mean colour of those samples, the topmost shape at each sample giving it.
rgba_picture draw(const std::vector<layer>& layers, int side) {
    rgba_picture picture;
    picture.side = side;
    picture.rgba.reserve(static_cast<std::size_t>(side) * static_cast<std::size_t>(side) * 4);
    const double unit = canvas / side;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            double r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sy = 0; sy < samples; ++sy) {
                for (int sx = 0; sx < samples; ++sx) {
                    const point p{(x + (sx + 0.5) / samples) * unit,
                                  (y + (sy + 0.5) / samples) * unit};
                    for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
                        if (it->distance(p) <= 0) {
                            const colour c = it->paint(p);
                            r += c.r;
                            g += c.g;
                            b += c.b;
                            ++covered;
                            break;
                        }
                    }
                }
            }
            auto byte = [](double v) {
                return static_cast<std::uint8_t>(std::lround(std::clamp(v, 0.0, 1.0) * 255));
            };
            if (covered == 0) {
                picture.rgba.insert(picture.rgba.end(), {0, 0, 0, 0});
            } else {
                picture.rgba.insert(picture.rgba.end(),
                                    {byte(r / covered), byte(g / covered), byte(b / covered),
                                     byte(static_cast<double>(covered) / (samples * samples))});
            }
        }
    }
    return picture;
}

int usage() {
    std::fputs("usage: make_icon OUTPUT.png SIZE   (SIZE: 16 to 1024)\n", stderr);
    return 64;
}

int run(const std::string& output, int side) {
    const rgba_picture picture = draw(joystick(), side);
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(side);
    image.height = static_cast<png_uint_32>(side);
    image.format = PNG_FORMAT_RGBA;
    if (png_image_write_to_file(&image, output.c_str(), 0, picture.rgba.data(), 0, nullptr) == 0) {
        std::fprintf(stderr, "make_icon: %s: %s\n", output.c_str(), image.message);
        png_image_free(&image);
        return 74;
    }
    return 0;
}

}  // namespace

}  // namespace tools

int main(int argc, char** argv) {
    if (argc != 3)
        return tools::usage();
    const std::string_view size = argv[2];
    int side = 0;
    const auto [end, error] = std::from_chars(size.data(), size.data() + size.size(), side);
    if (error != std::errc{} || end != size.data() + size.size() || side < 16 || side > 1024)
        return tools::usage();
    return tools::run(argv[1], side);
}
