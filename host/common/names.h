// Names compared as DOS compares them: the bundled picture's, in any case,
// and the one lower-case helper (A-Z made a-z, nothing else changed), which
// device names use too.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace host {

// The bundled picture, as the program opens it in the DOS current directory.
inline constexpr std::string_view picture_file_name = "Manette.pcx";

std::string lower_case(std::string_view s);

// Whether the last part of `file` names the picture, in any case.
bool is_picture_name(const std::filesystem::path& file);

}  // namespace host
