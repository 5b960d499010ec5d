// What the page's inspector panel reads: each stick's pad as the browser gave
// it (its numbers as the browser writes them, the d-pad as a hat), then the
// port's figures as the log writes them.
#include "host/web/web_inspector.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "tests/host/web/standard_pad.h"

namespace {

using host::browser_gamepad;

using testing_support::standard_pad;

host::port_figures some_figures() {
    host::port_inspector inspector;
    platform::game_port_input in;
    in.plugged = true;
    in.counts = {574, 849, -1, 70000};
    in.lines = 0x0D;
    inspector.sample(1000, in, 0xE3);
    in.counts[0] = 580;
    inspector.sample(15000, in, 0xE0);
    return inspector.figures();
}

TEST(PageInspector, ThePadsAsReadThenThePortAsLogged) {
    browser_gamepad own;  // its own numbering
    own.axes = {0.1, static_cast<double>(-0.7f), std::numeric_limits<double>::quiet_NaN(), -1};
    own.button_values = {0.5, 1};
    own.button_pressed = {false, true};
    const host::port_figures f = some_figures();
    const std::vector<std::optional<browser_gamepad>> sticks = {own, std::nullopt};
    EXPECT_EQ(host::inspector_json(sticks, f),
              "{\"sticks\":[{\"stick\":\"A\",\"pad\":{\"standard\":false,"
              "\"axes\":[0.1,-0.699999988079071,null,-1],"
              "\"buttons\":[{\"value\":0.5,\"pressed\":false},{\"value\":1,\"pressed\":true}],"
              "\"hat\":null}},{\"stick\":\"B\",\"pad\":null}],\"port\":" +
                  host::inspect_log_line(f, 15000) + "}");

    // One stick, no pad: the port alone, as of the last sample.
    const std::vector<std::optional<browser_gamepad>> none = {std::nullopt};
    EXPECT_EQ(host::inspector_json(none, f),
              "{\"sticks\":[{\"stick\":\"A\",\"pad\":null}],\"port\":" +
                  host::inspect_log_line(f, 15000) + "}");
}

TEST(PageInspector, EachPadsUpdatesFromItsTimestamps) {
    // Stick A's pad updated every 16.667 ms of its clock (a 60 Hz browser),
    // stick B's once.
    host::update_timing a, b;
    for (int n = 0; n <= 120; ++n)
        a.update(static_cast<std::uint64_t>(n * 16'667));
    b.update(500'000);
    const std::vector<host::update_figures> updates = {a.figures(), b.figures()};
    const std::vector<std::optional<browser_gamepad>> sticks = {standard_pad(), standard_pad()};
    const std::string json = host::inspector_json(sticks, host::port_figures{}, updates);
    EXPECT_NE(json.find("\"hat\":\"centre\"},\"updates\":{\"updates\":60,\"per_second\":60.00,"
                        "\"interval_ms\":16.667,\"sd_ms\":0.000,\"shortest_ms\":16.667,"
                        "\"longest_ms\":16.667}}"),
              std::string::npos)
        << json;
    EXPECT_NE(json.find("\"updates\":{\"updates\":1,\"per_second\":null,\"interval_ms\":0.000,"),
              std::string::npos)
        << json;
}

TEST(PageInspector, TheSticksTrailsComeLast) {
    host::port_inspector inspector;
    platform::game_port_input in;
    in.plugged = true;
    in.counts = {1124, 574, -1, -1};
    inspector.sample(1000, in, 0xF0);
    in.counts = {574, 24, -1, -1};
    inspector.sample(15000, in, 0xF0);
    const std::vector<std::optional<browser_gamepad>> sticks = {std::nullopt};
    const std::string json = host::inspector_json(sticks, inspector.figures(), {}, &inspector);
    EXPECT_EQ(json.substr(json.find(",\"trails\"")),
              ",\"trails\":[[1.000,0.000,0.000,-1.000],[]]}");
}

TEST(PageInspector, TheStandardDpadIsAHat) {
    const struct {
        std::vector<std::size_t> pressed;
        const char* hat;
    } rows[] = {
        {{}, "centre"},         {{12}, "up"},     {{13}, "down"}, {{14}, "left"},
        {{15}, "right"},        {{12, 15}, "up"},  // a diagonal is its vertical part
        {{0, 3, 16}, "centre"},                    // face buttons and Guide are no hat
    };
    for (const auto& r : rows) {
        browser_gamepad p = standard_pad();
        for (std::size_t b : r.pressed) {
            p.button_pressed[b] = true;
            p.button_values[b] = 1;
        }
        const std::vector<std::optional<browser_gamepad>> sticks = {p};
        std::string json = host::inspector_json(sticks, host::port_figures{});
        EXPECT_NE(json.find(std::string("\"hat\":\"") + r.hat + "\"}"), std::string::npos)
            << r.hat << ": " << json;
    }
}

}  // namespace
