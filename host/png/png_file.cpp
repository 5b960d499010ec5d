/*
 * Encodes an RGB picture as PNG in memory through libpng, then writes the bytes out in one go.
 * encode_png checks the picture and encode_rows drives libpng, whose write callback appends to the
 * caller's vector and whose error callback keeps a message in png_sink and jumps back. Both forms
 * of write_png touch the output only after the encoding succeeded, so a picture that cannot be
 * encoded never reaches the file.
 */
#include "host/png/png_file.h"

#include <png.h>

#include <cstdio>

#include "host/common/output_file.h"

namespace host {

namespace {

// Reached by the callbacks through libpng's untyped pointers. It lives in encode_png's frame,
// outside the one the longjmp returns to, so the message is still valid after an error.
struct png_sink {
    std::vector<std::uint8_t>* bytes = nullptr;
    char message[256] = {};
};

void append_bytes(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<png_sink*>(png_get_io_ptr(png));
    sink->bytes->insert(sink->bytes->end(), data, data + length);
}

// A vector has nothing to flush, but given a null pointer libpng would use its default, which
// expects a FILE*.
void flush_nothing(png_structp) {}

// libpng reports errors by calling this and expects it not to return: the
// message is kept and control goes back to the setjmp in encode_rows.
void on_error(png_structp png, png_const_charp message) {
    auto* sink = static_cast<png_sink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

// Takes the place of libpng's default handler, which would print the warning on stderr.
void on_warning(png_structp, png_const_charp) {}

void set_error(std::string* error, const std::string& text) {
    if (error != nullptr)
        *error = text;
}

// Only trivially destructible locals here: libpng's errors longjmp into this frame.
bool encode_rows(const rgb_image& image, png_sink& sink) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, on_error, on_warning);
    if (png == nullptr) {
        std::snprintf(sink.message, sizeof sink.message, "libpng could not start");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(sink.message, sizeof sink.message, "libpng could not start");
        return false;
    }
    // Reached a second time through on_error. `png` and `info` were last assigned before setjmp,
    // so their values are still defined here.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &sink, append_bytes, flush_nothing);
    // Fixed settings: the bytes depend on the picture alone.
    png_set_compression_level(png, 9);
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows are packed without padding: 320 pixels take 960 bytes, so row 2 starts at byte 1920.
    const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y)
        png_write_row(png, image.rgb.data() + static_cast<std::size_t>(y) * stride);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

}  // namespace

bool encode_png(const rgb_image& image, std::vector<std::uint8_t>& png, std::string* error) {
    png.clear();
    if (image.width <= 0 || image.height <= 0) {
        set_error(error, "the picture is empty");
        return false;
    }
    // encode_rows computes its row pointers from the width and height alone, so the buffer must
    // match them exactly: 320 x 200 needs 192000 bytes.
    if (image.rgb.size() !=
        static_cast<std::size_t>(image.width) * static_cast<std::size_t>(image.height) * 3) {
        set_error(error, "the picture's pixels do not match its size");
        return false;
    }
    png_sink sink;
    sink.bytes = &png;
    if (!encode_rows(image, sink)) {
        // An error part way can leave the signature and some chunks already appended; the caller
        // gets an empty vector instead.
        png.clear();
        set_error(error, std::string("PNG encoding failed: ") + sink.message);
        return false;
    }
    return true;
}

bool write_png(const std::string& path, const rgb_image& image, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!encode_png(image, bytes, error))
        return false;
    return write_output_file(path, bytes.data(), bytes.size(), error);
}

bool write_png(const output_place& place, const rgb_image& image, std::string* error) {
    std::vector<std::uint8_t> bytes;
    if (!encode_png(image, bytes, error))
        return false;
    return write_output_file(place, bytes.data(), bytes.size(), error);
}

}  // namespace host
