// Each model's wiring table, which the legends show, against what the model
// does: a part the table says reaches the port changes the port's input when
// it moves, and a part it leaves out changes nothing.
#include <gtest/gtest.h>

#include <vector>

#include "host/sticks/stick_models.h"

using namespace host;

namespace {

// The controller at rest with one part moved away from rest.
controller_state moved(controller_part part, bool alternative) {
    controller_state s;
    const auto i = static_cast<std::size_t>(part.number - 1);
    switch (part.kind) {
        case controller_part_kind::axis:
            s.axes[i] = alternative ? -0.75 : 0.5;
            break;
        case controller_part_kind::button:
            s.buttons[i] = true;
            break;
        case controller_part_kind::hat:
            s.hats[i] = alternative ? hat_position::right : hat_position::up;
            break;
    }
    return s;
}

bool same(const platform::game_port_input& a, const platform::game_port_input& b) {
    return a.plugged == b.plugged && a.counts == b.counts && a.lines == b.lines;
}

TEST(StickWiring, TheTableSaysWhatTheModelCarries) {
    std::vector<const stick_model*> all;
    for (const stick_model& model : stick_models())
        all.push_back(&model);
    all.push_back(&y_cable_lead(0));
    all.push_back(&y_cable_lead(1));
    for (const stick_model* each : all) {
        const stick_model& model = *each;
        const platform::game_port_input rest = to_game_port(model, controller_state{});
        for (controller_part part : controller_parts()) {
            const bool carried = !same(to_game_port(model, moved(part, false)), rest) ||
                                 !same(to_game_port(model, moved(part, true)), rest);
            EXPECT_EQ(carried, !part_reaches(model, part).empty())
                << model.name << " " << part_name(part);
        }
    }
}

TEST(StickWiring, EveryPartReachesThePortThroughSomeModel) {
    for (controller_part part : controller_parts()) {
        bool somewhere = false;
        for (const stick_model& model : stick_models())
            somewhere = somewhere || !part_reaches(model, part).empty();
        EXPECT_TRUE(somewhere) << part_name(part);
    }
}

}  // namespace
