// A mapping made by hand for a pad in a scrambled numbering.
#include "host/common/pad_mapping.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using host::raw_input;
using kind = raw_input::kind;

raw_input button(int n) {
    return {kind::button, n, 0};
}
raw_input axis(int n, int way) {
    return {kind::axis, n, way};
}
raw_input hat(int n, int bits) {
    return {kind::hat, n, bits};
}

TEST(PadMapping, EachControlInTurnMakesTheMappingLine) {
    host::mapping_sequence m("03000000aaaa0000bbbb000000000000", "Odd, pad");
    // What the user does at each prompt, on a pad whose buttons, axes and
    // hat are numbered its own way; nothing for Guide and the stick clicks.
    const struct {
        const char* asked;
        std::optional<raw_input> input;  // nullopt: skipped
    } steps[] = {
        {"a", button(3)},
        {"b", button(0)},
        {"x", button(2)},
        {"y", button(1)},
        {"back", button(8)},
        {"guide", std::nullopt},
        {"start", button(9)},
        {"leftstick", std::nullopt},
        {"rightstick", std::nullopt},
        {"leftshoulder", button(4)},
        {"rightshoulder", button(5)},
        {"dpup", hat(0, 1)},
        {"dpdown", hat(0, 4)},
        {"dpleft", axis(6, -1)},  // this pad's d-pad left and right are an axis
        {"dpright", axis(6, +1)},
        {"leftx", axis(1, +1)},
        {"lefty", axis(0, -1)},  // down reads negative: inverted
        {"rightx", axis(3, +1)},
        {"righty", axis(4, +1)},
        {"lefttrigger", axis(2, +1)},
        {"righttrigger", button(7)},
    };
    for (const auto& s : steps) {
        ASSERT_EQ(m.asked(), std::optional<std::string_view>(s.asked));
        if (s.input)
            ASSERT_TRUE(m.take(*s.input)) << s.asked;
        else
            m.skip();
    }
    EXPECT_TRUE(m.done());
    EXPECT_EQ(m.prompt(), "Done");
    EXPECT_EQ(m.line(),
              "03000000aaaa0000bbbb000000000000,Odd  pad,a:b3,b:b0,x:b2,y:b1,back:b8,start:b9,"
              "leftshoulder:b4,rightshoulder:b5,dpup:h0.1,dpdown:h0.4,dpleft:-a6,dpright:+a6,"
              "leftx:a1,lefty:a0~,rightx:a3,righty:a4,lefttrigger:a2,righttrigger:b7,");
    EXPECT_FALSE(m.take(button(10)));  // nothing is asked any more
}

TEST(PadMapping, AnInputAlreadyGivenOrOfTheWrongKindIsPassedOver) {
    host::mapping_sequence m("g", "p");
    ASSERT_TRUE(m.take(button(1)));   // a
    EXPECT_FALSE(m.take(button(1)));  // b: button 1 is A's
    EXPECT_EQ(m.asked(), std::optional<std::string_view>("b"));
    for (int i = 0; i < 14; ++i)  // to leftx
        m.skip();
    ASSERT_EQ(m.asked(), std::optional<std::string_view>("leftx"));
    EXPECT_FALSE(m.take(hat(0, 2)));  // a hat is no stick
    ASSERT_TRUE(m.take(axis(0, +1)));
    // Y asked, the stick moved on the diagonal: X's axis, either way, is passed over.
    EXPECT_FALSE(m.take(axis(0, -1)));
    EXPECT_TRUE(m.take(axis(1, +1)));
    EXPECT_EQ(m.line(), "g,p,a:b1,leftx:a0,lefty:a1,");
    EXPECT_EQ(m.prompt(), "Push the right stick right");
}

}  // namespace
