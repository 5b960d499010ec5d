/*
 * Compares names without regard to ASCII case, whatever the locale: both sides are folded, so
 * MANETTE.PCX matches Manette.pcx.
 */
#include "host/common/names.h"

namespace host {

std::string lower_case(std::string_view s) {
    std::string lower(s);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return lower;
}

bool is_picture_name(const std::filesystem::path& file) {
    return lower_case(file.filename().string()) == lower_case(picture_file_name);
}

}  // namespace host
