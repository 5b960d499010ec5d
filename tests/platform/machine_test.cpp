/*
 * With no stick plugged in, ten reads after a trigger each give 0xFF.
 */
#include <gtest/gtest.h>

#include "platform/platform.h"
#include "tests/support/test_machine.h"

using testing_support::fresh_machine;

TEST(GamePort, NothingPluggedReadsAllOnes) {
    fresh_machine f;
    DeclenchePortJeu();
    for (int i = 0; i < 10; ++i) EXPECT_EQ(LitPortJeu(), 0xFF);
}
