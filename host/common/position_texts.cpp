#include "host/common/position_texts.h"

#include <cstdio>
#include <cstring>

namespace host {

std::string position_text_of_count(std::int32_t count) {
    const double v = 2.0 * (count - count_at_stop) / count_span - 1.0;
    char text[24] = {};
    std::snprintf(text, sizeof text, "%.6f", v);
    std::string_view s(text);
    while (s.back() == '0')
        s.remove_suffix(1);
    if (s.back() == '.')
        s.remove_suffix(1);
    return std::string(s == "-0" ? std::string_view("0") : s);
}

std::string_view position_texts::text(std::int32_t count) {
    if (count < count_at_stop || count > count_at_stop + count_span) {
        other_ = position_text_of_count(count);
        return other_;
    }
    std::array<char, 12>& t = texts_[static_cast<std::size_t>(count - count_at_stop)];
    if (t[0] == 0) {
        const std::string made = position_text_of_count(count);  // at most "-0.999091"
        t[0] = static_cast<char>(made.size());
        std::memcpy(t.data() + 1, made.data(), made.size());
    }
    return std::string_view(t.data() + 1, static_cast<std::size_t>(t[0]));
}

}  // namespace host
