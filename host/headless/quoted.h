// 'text' for messages about options and scripts.
#pragma once

#include <string>
#include <string_view>

namespace host {

// Built by appending: GCC 12 warns wrongly on "'" + std::string at -O3.
inline std::string quoted(std::string_view text) {
    std::string q;
    q.reserve(text.size() + 2);
    q += '\'';
    q.append(text);
    q += '\'';
    return q;
}

}  // namespace host
