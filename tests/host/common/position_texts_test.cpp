// The recorder's kept texts of axis positions against the plain formatting.
#include "host/common/position_texts.h"

#include <gtest/gtest.h>

#include <string>

#include "host/sticks/stick_models.h"

namespace {

TEST(PositionTexts, EveryCountGivesThePlainTextWhenMadeAndWhenKept) {
    host::position_texts texts;
    // A few counts beyond the stops too, which are made each time.
    const std::int32_t first = host::count_at_stop - 3;
    const std::int32_t last = host::count_at_stop + host::count_span + 3;
    for (int pass = 0; pass < 2; ++pass) {
        for (std::int32_t c = last; c >= first; --c)
            ASSERT_EQ(texts.text(c), host::position_text_of_count(c)) << c << " pass " << pass;
    }
    EXPECT_EQ(texts.text(host::count_at_stop), "-1");
    EXPECT_EQ(texts.text(host::count_at_stop + host::count_span / 2), "0");
    EXPECT_EQ(texts.text(642), "0.123636");
}

}  // namespace
