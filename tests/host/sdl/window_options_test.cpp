// The window's options for its scaler, the gamepad layout and the virtual
// gamepad, as the launcher reads them.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "host/common/options.h"

namespace {

// Takes the list by value, so inserting the program name that argv starts with leaves the caller's
// row unchanged, and its front() and back() still name an option or value in failure messages.
host::launch_options parse(std::vector<const char*> args) {
    args.insert(args.begin(), "testmanette");
    return host::parse_options(static_cast<int>(args.size()), args.data());
}

// The defaults are checked first, so that a row below shows a real change and not a value that was
// already set.
TEST(WindowOptions, SetTheScalerTheLayoutAndTheVirtualDevice) {
    host::launch_options plain = parse({});
    EXPECT_EQ(plain.scaler, host::window_scaler::sharp);
    EXPECT_FALSE(plain.raw_axes);
    EXPECT_FALSE(plain.virtual_gamepad);

    const struct {
        std::vector<const char*> args;
        // Each row has its own condition because the options fill different fields. The lambdas
        // take auto& and receive a const reference to the parsed result, so they can only read it.
        std::function<bool(const host::launch_options&)> holds;
    } rows[] = {
        {{"--scaler", "nearest"}, [](auto& o) { return o.scaler == host::window_scaler::nearest; }},
        {{"--scaler=nearest", "--scaler", "sharp"},
         [](auto& o) { return o.scaler == host::window_scaler::sharp; }},
        {{"--raw-axes"}, [](auto& o) { return o.raw_axes; }},
        {{"--virtual-gamepad", "p.txt"},
         [](auto& o) { return o.virtual_joystick == "p.txt" && o.virtual_gamepad; }},
        // Given twice: the second device is the second stick of the port.
        {{"--virtual-gamepad", "p.txt", "--virtual-joystick", "j.txt"},
         [](auto& o) {
             // Devices fill the two places in the order given, each with its own gamepad flag:
             // p.txt is first and a gamepad, j.txt second and a plain joystick, so
             // virtual_gamepad_b must remain false.
             return o.virtual_joystick == "p.txt" && o.virtual_gamepad &&
                    o.virtual_joystick_b == "j.txt" && !o.virtual_gamepad_b && o.two_sticks();
         }},
        {{"--joystick-b", "3"},
         [](auto& o) { return o.joystick_b_index == 3 && o.two_sticks() && !o.joystick_index; }},
        {{"--joystick", "pad", "--joystick-b", "stick"},
         [](auto& o) { return o.joystick_name == "pad" && o.joystick_b_name == "stick"; }},
        {{"--inspect"}, [](auto& o) { return o.inspect && !o.two_sticks(); }},
    };
    for (const auto& r : rows)
        EXPECT_TRUE(r.holds(parse(r.args))) << r.args.front();
}

// Covers bad values, options that need a window combined with --headless, and combinations that
// contradict each other, such as a third virtual device or a second stick with a two-axis model.
TEST(WindowOptions, RefuseABadValueAndAHeadlessRun) {
    const struct {
        std::vector<const char*> args;
        // A part of the expected message, not all of it, so a row may stop at "a window option"
        // and leave out the rest.
        const char* reason;
    } rows[] = {
        {{"--scaler", "smooth"}, "--scaler: 'smooth' is neither sharp nor nearest"},
        {{"--raw-axes=1"}, "--raw-axes: this option takes no value"},
        {{"--virtual-gamepad", ""}, "--virtual-gamepad: the file name is empty"},
        {{"--headless", "--scaler", "nearest"}, "--scaler: a window option, not for --headless"},
        {{"--headless", "--raw-axes"}, "--raw-axes: a window option"},
        {{"--headless", "--virtual-gamepad", "p.txt"}, "--virtual-gamepad: a window option"},
        {{"--headless", "--inspect"}, "--inspect: a window option"},
        {{"--headless", "--joystick-b", "0"}, "--joystick-b: a window option"},
        {{"--joystick-b", ""}, "--joystick-b: the index or name is empty"},
        {{"--virtual-joystick", "a", "--virtual-joystick", "b", "--virtual-gamepad", "c"},
         "--virtual-gamepad: at most two virtual devices"},
        {{"--joystick-b", "1", "--stick", "2a2b"}, "two sticks on one port read as 4a4b"},
        {{"--virtual-joystick", "a", "--virtual-joystick", "b", "--demo"},
         "a second virtual device: --demo replaces the devices"},
    };
    for (const auto& r : rows) {
        try {
            parse(r.args);
            // Reached only when parse returns without throwing. The failure is recorded and the
            // loop goes on to the next row.
            ADD_FAILURE() << "accepted: " << r.args.back();
        } catch (const host::usage_error& e) {
            // Only usage_error is caught. An exception of another type would leave the loop, and
            // GoogleTest would fail the test without trying the remaining rows.
            EXPECT_NE(std::string(e.what()).find(r.reason), std::string::npos) << e.what();
        }
    }
}

TEST(WindowOptions, AreInTheHelp) {
    std::string help = host::usage_text();
    // The search includes the value placeholders, so changing how the help words a choice or a
    // file argument fails here too.
    for (const char* o : {"--scaler sharp|nearest", "--raw-axes", "--virtual-gamepad FILE"})
        EXPECT_NE(help.find(o), std::string::npos) << o;
}

}  // namespace
