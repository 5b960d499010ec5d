// PNG files of screen pictures, for the headless host's screenshots.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/common/output_file.h"
#include "host/common/screen.h"

namespace host {

// The PNG bytes of an RGB picture: 8 bits per component, no time or text
// chunks, fixed compression settings, so the same picture always gives the
// same bytes. False (and *error, when given) for an empty or inconsistent picture.
bool encode_png(const rgb_image& image, std::vector<std::uint8_t>& png, std::string* error);

// encode_png written to `path`, replacing it. False with a readable reason in
// *error (when given) if the picture is empty or the file cannot be written.
bool write_png(const std::string& path, const rgb_image& image, std::string* error);
// The same inside an output folder (a script's shot).
bool write_png(const output_place& place, const rgb_image& image, std::string* error);

}  // namespace host
