/*
 * Builds the inspector panel's JSON by appending to a string. Each stick's pad goes through
 * pad_json and its timing through updates_json; the port's figures follow and, when shapes are
 * given, the stick trails. A pad number that is not finite becomes null, as JSON cannot write it.
 * The functions only read their arguments and keep nothing between calls.
 */
#include "host/web/web_inspector.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "host/common/gamepad.h"

namespace host {

namespace {

// The shortest of %.1g .. %.17g that reads back as v.
std::string json_number(double v) {
    if (!std::isfinite(v))
        return "null";
    char buf[32];
    // Seventeen significant digits always bring a double back exactly, so the buffer is right even
    // if the loop runs to its end. 0.1 stops at one digit, 0.25 at two.
    for (int digits = 1; digits <= 17; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*g", digits, v);
        if (std::strtod(buf, nullptr) == v)
            break;
    }
    return buf;
}

std::string pad_json(const browser_gamepad& pad) {
    std::string s = "{\"standard\":";
    s += pad.standard ? "true" : "false";
    s += ",\"axes\":[";
    for (std::size_t i = 0; i < pad.axes.size(); ++i) {
        if (i != 0)
            s += ',';
        s += json_number(pad.axes[i]);
    }
    s += "],\"buttons\":[";
    for (std::size_t i = 0; i < pad.button_values.size(); ++i) {
        bool pressed = i < pad.button_pressed.size() && pad.button_pressed[i];
        if (i != 0)
            s += ',';
        s += "{\"value\":";
        s += json_number(pad.button_values[i]);
        s += ",\"pressed\":";
        s += pressed ? "true}" : "false}";
    }
    s += "],\"hat\":";
    if (pad.standard) {
        // Uses the conversion that controller_from_browser_pad applies to a standard pad, so the
        // panel shows the same hat the stick gets.
        hat_position hat = controller_from_gamepad(reading_from_standard_pad(pad)).hats[0];
        s += '"';
        s += hat_name(hat);
        s += '"';
    } else {
        s += "null";
    }
    s += '}';
    return s;
}

// Microseconds as milliseconds with three decimals.
std::string ms3(double us) {
    char buf[32];
    // Rounds to whole microseconds first: 16666.7 becomes 16667 and prints as 16.667.
    std::snprintf(buf, sizeof buf, "%.3f", std::round(us) / 1000.0);
    return buf;
}

std::string updates_json(const update_figures& u) {
    std::string s = "{\"updates\":" + std::to_string(u.updates) + ",\"per_second\":";
    if (u.per_second) {
        char buf[32];
        std::snprintf(buf, sizeof buf, "%.2f", *u.per_second);
        s += buf;
    } else {
        s += "null";
    }
    s += ",\"interval_ms\":" + ms3(u.mean_interval_us) + ",\"sd_ms\":" + ms3(u.interval_sd_us) +
         ",\"shortest_ms\":" + ms3(static_cast<double>(u.shortest_interval_us)) +
         ",\"longest_ms\":" + ms3(static_cast<double>(u.longest_interval_us)) + "}";
    return s;
}

}  // namespace

std::string inspector_json(std::span<const std::optional<browser_gamepad>> sticks,
                           const port_figures& figures, std::span<const update_figures> updates,
                           const port_inspector* shapes) {
    std::string s = "{\"sticks\":[";
    for (std::size_t i = 0; i < sticks.size(); ++i) {
        if (i != 0)
            s += ',';
        s += "{\"stick\":\"";
        s += static_cast<char>('A' + i);
        s += "\",\"pad\":";
        s += sticks[i] ? pad_json(*sticks[i]) : std::string("null");
        // The updates may be fewer than the sticks, and are empty by default; the field is then
        // left out rather than set to null.
        if (i < updates.size())
            s += ",\"updates\":" + updates_json(updates[i]);
        s += '}';
    }
    s += "],\"port\":";
    s += inspect_log_line(figures, figures.last_sample_us);
    if (shapes != nullptr) {
        s += ",\"trails\":[";
        for (std::size_t k = 0; k < 2; ++k) {
            s += k == 0 ? "[" : ",[";
            bool first = true;
            char buf[40];
            // The points go out as one flat list per stick, so two points give four numbers, and
            // an empty trail gives an empty array.
            for (const stick_point& p : shapes->shape(k).trail()) {
                std::snprintf(buf, sizeof buf, "%s%.3f,%.3f", first ? "" : ",", p.x, p.y);
                s += buf;
                first = false;
            }
            s += ']';
        }
        s += ']';
    }
    s += '}';
    return s;
}

}  // namespace host
