// What a program wrote to a temporary FILE*, from its start.
#pragma once

#include <cstdio>
#include <string>

namespace testing_support {

inline std::string read_stream(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string s;
    for (int c = std::fgetc(f); c != EOF; c = std::fgetc(f))
        s += static_cast<char>(c);
    return s;
}

}  // namespace testing_support
