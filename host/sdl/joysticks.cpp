/*
 * Opens, reads, lists and rumbles SDL joysticks for one or two leads of an emulated game port. A
 * port_leads offers newly arrived devices to lead A and then to lead B; each joystick_port tests a
 * device against its choice and against what the other lead holds, then opens it as a game
 * controller or a plain joystick. Which of the two handles is set decides how read, view and
 * rumble talk to SDL afterwards. Devices are named by SDL's index only for the length of a call,
 * because indices shift as devices come and go; across calls the instance ID identifies them.
 */
#include "host/sdl/joysticks.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <utility>

#include "host/common/names.h"
#include "host/common/quoted.h"

namespace host {

namespace {

// SDL returns null for a device without a name, so a fixed text stands in. The matching by name
// and the name stored by take_next both go through here, which keeps them comparable.
std::string device_name(int device_index) {
    const char* n = SDL_JoystickNameForIndex(device_index);
    return n != nullptr ? n : "(no name)";
}

// SDL's game controller inputs in the shared gamepad layout, in its order.
constexpr std::array<SDL_GameControllerAxis, pad_axis_count> sdl_pad_axes{
    SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,       SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT};
// The position in this table is the value of pad_button: view casts the loop index straight to
// that enum, and read stores into pad.buttons by it. Reordering the entries would silently swap
// buttons.
constexpr std::array<SDL_GameControllerButton, pad_button_count> sdl_pad_buttons{
    SDL_CONTROLLER_BUTTON_A,
    SDL_CONTROLLER_BUTTON_B,
    SDL_CONTROLLER_BUTTON_X,
    SDL_CONTROLLER_BUTTON_Y,
    SDL_CONTROLLER_BUTTON_LEFTSHOULDER,
    SDL_CONTROLLER_BUTTON_RIGHTSHOULDER,
    SDL_CONTROLLER_BUTTON_BACK,
    SDL_CONTROLLER_BUTTON_START,
    SDL_CONTROLLER_BUTTON_GUIDE,
    SDL_CONTROLLER_BUTTON_LEFTSTICK,
    SDL_CONTROLLER_BUTTON_RIGHTSTICK,
    SDL_CONTROLLER_BUTTON_DPAD_UP,
    SDL_CONTROLLER_BUTTON_DPAD_DOWN,
    SDL_CONTROLLER_BUTTON_DPAD_LEFT,
    SDL_CONTROLLER_BUTTON_DPAD_RIGHT};

}  // namespace

// The order of the tests settles diagonals: SDL_HAT_LEFTUP has both the left and the up bit, and
// up is tested first, so it gives up.
hat_position hat_from_sdl(Uint8 hat) {
    if (hat & SDL_HAT_UP)
        return hat_position::up;
    if (hat & SDL_HAT_DOWN)
        return hat_position::down;
    if (hat & SDL_HAT_LEFT)
        return hat_position::left;
    if (hat & SDL_HAT_RIGHT)
        return hat_position::right;
    return hat_position::centre;
}

// The vertical word is set first and the horizontal one appended after a hyphen, so right and up
// together give "up-right", while right alone finds words empty and gives "right" with no hyphen.
std::string hat_words_from_sdl(Uint8 hat) {
    std::string words;
    if (hat & SDL_HAT_UP)
        words = "up";
    if (hat & SDL_HAT_DOWN)
        words = "down";
    for (auto [bit, word] : {std::pair{SDL_HAT_RIGHT, "right"}, std::pair{SDL_HAT_LEFT, "left"}})
        if (hat & bit) {
            if (!words.empty())
                words += '-';
            words += word;
        }
    return words.empty() ? "centre" : words;
}

double position_from_sdl_axis(Sint16 value) {
    // -32768 is one step beyond -32767: both are the stop.
    return std::max(-1.0, static_cast<double>(value) / 32767.0);
}

// NaN is caught before the clamp, since it would pass through the clamp and has no defined
// rounding to an integer. The scale is 32767 on both sides, so -1.0 gives -32767 and never -32768,
// and 0.5 gives 16383.5, rounded away from zero to 16384.
Sint16 sdl_axis_from_position(double p) {
    double v = std::isnan(p) ? 0.0 : std::clamp(p, -1.0, 1.0);
    return static_cast<Sint16>(std::lround(v * 32767.0));
}

// Both results are string literals, so the data is null-terminated; list_joysticks relies on that
// when it passes data() to a %s.
std::string_view layout_name(device_layout layout) {
    return layout == device_layout::gamepad ? "gamepad layout" : "own numbering";
}

void list_joysticks(std::FILE* out, bool raw_axes) {
    int n = SDL_NumJoysticks();
    if (n <= 0) {
        std::fputs("No joystick or gamepad found.\n", out);
        return;
    }
    // Each device is opened just long enough to count its inputs, as SDL gives those counts only
    // for an open joystick. A device that refuses to open still gets its line, and the listing
    // goes on with the next one.
    for (int i = 0; i < n; ++i) {
        char guid[64] = {};
        SDL_JoystickGetGUIDString(SDL_JoystickGetDeviceGUID(i), guid, sizeof guid);
        SDL_Joystick* j = SDL_JoystickOpen(i);
        if (j == nullptr) {
            std::fprintf(out, "%d: %s (cannot be opened: %s), GUID %s\n", i, device_name(i).c_str(),
                         SDL_GetError(), guid);
            continue;
        }
        std::fprintf(out, "%d: %s: %d axes, %d buttons, %d hats, GUID %s", i,
                     device_name(i).c_str(), SDL_JoystickNumAxes(j), SDL_JoystickNumButtons(j),
                     SDL_JoystickNumHats(j), guid);
        bool gamepad = SDL_IsGameController(i) == SDL_TRUE;
        if (gamepad) {
            const char* pad = SDL_GameControllerNameForIndex(i);
            std::fprintf(out, ", gamepad \"%s\"", pad != nullptr ? pad : "");
        }
        std::fprintf(out, ", %s%s\n", layout_name(layout_for(gamepad, raw_axes)).data(),
                     gamepad && raw_axes ? " (--raw-axes)" : "");
        // SDL counts the opens of a joystick, so this ends only the open made above and leaves a
        // device that a port holds open.
        SDL_JoystickClose(j);
    }
}

// ------------------------------------------------------------ joystick_port

bool joystick_port::holds(int device_index) const {
    // The null test matters: instance_ is -1 when nothing is open, and SDL also answers -1 for an
    // index it does not know, so the two would compare equal.
    return joystick_ != nullptr && SDL_JoystickGetDeviceInstanceID(device_index) == instance_;
}

// Only the name part of the choice is looked at here. An empty name accepts whatever the other
// lead does not hold, so a port chosen by index takes any free device that arrives later.
// Otherwise the name is a substring test without regard to case: "pad" accepts "USB GamePad".
bool joystick_port::matches(int device_index) const {
    if (other_ != nullptr && other_->holds(device_index))
        return false;  // the other stick's
    if (choice_.name.empty())
        return true;
    return lower_case(device_name(device_index)).find(lower_case(choice_.name)) !=
           std::string::npos;
}

// Expects the port to be empty, as the handles are overwritten without being closed. The members
// are set only once the device is open, so a failure leaves the port as it was.
bool joystick_port::open(int device_index, std::FILE* err) {
    bool gamepad = SDL_IsGameController(device_index) == SDL_TRUE;
    SDL_GameController* c = nullptr;
    SDL_Joystick* j = nullptr;
    if (layout_for(gamepad, raw_axes_) == device_layout::gamepad) {
        c = SDL_GameControllerOpen(device_index);
        j = c != nullptr ? SDL_GameControllerGetJoystick(c) : nullptr;
    } else {
        j = SDL_JoystickOpen(device_index);
    }
    if (j == nullptr) {
        // The message is written before the controller is closed, so that SDL_GetError still
        // reports the failed open.
        std::fprintf(err, "testmanette: joystick %d (%s) cannot be opened: %s\n", device_index,
                     device_name(device_index).c_str(), SDL_GetError());
        if (c != nullptr)
            SDL_GameControllerClose(c);
        return false;
    }
    controller_ = c;
    joystick_ = j;
    instance_ = SDL_JoystickInstanceID(j);
    const char* n = SDL_JoystickName(j);
    name_ = n != nullptr && *n != '\0' ? n : "(no name)";
    // Room for the 32 hexadecimal digits of a GUID and the terminating zero.
    char guid[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(j), guid, sizeof guid);
    guid_ = guid;
    return true;
}

// The controller owns its joystick, so exactly one of the two closes is made. name_ and guid_ stay
// as they are, which lets view describe the last device while the port is empty. With both handles
// null a further call closes nothing.
void joystick_port::close() {
    if (controller_ != nullptr)
        SDL_GameControllerClose(controller_);  // and its joystick
    else if (joystick_ != nullptr)
        SDL_JoystickClose(joystick_);
    controller_ = nullptr;
    joystick_ = nullptr;
    instance_ = -1;
}

// An index is taken literally and falls back to no other device; without one, the first match in
// SDL's order is tried, and if that one fails to open the later matches are not tried.
// SDL_NumJoysticks can be negative on an error, which then counts as no devices.
bool joystick_port::open_at_start(std::FILE* err) {
    int n = SDL_NumJoysticks();
    if (choice_.index) {
        if (*choice_.index < n && other_ != nullptr && other_->holds(*choice_.index)) {
            std::fprintf(err,
                         "testmanette: %s: device %d is already the other stick's: waiting for "
                         "another\n",
                         option_.c_str(), *choice_.index);
            return false;
        }
        if (*choice_.index < n)
            return open(*choice_.index, err);
        std::fprintf(err, "testmanette: %s: there is no device %d (%d found)\n", option_.c_str(),
                     *choice_.index, std::max(n, 0));
        return false;
    }
    for (int i = 0; i < n; ++i)
        if (matches(i))
            return open(i, err);
    if (!choice_.name.empty())
        std::fprintf(err, "testmanette: %s: no device named like %s yet\n", option_.c_str(),
                     host::quoted(choice_.name).c_str());
    return false;
}

// True only when the device was really opened. port_leads passes the device on to stick B on
// false, whether this lead was taken, did not match or failed to open it.
bool joystick_port::device_added(int device_index, std::FILE* err) {
    // SDL also announces the devices that were there at start.
    if (joystick_ != nullptr || !matches(device_index))
        return false;
    return open(device_index, err);
}

// The instance is compared, not an index, because a device that is gone no longer has one.
bool joystick_port::device_removed(SDL_JoystickID instance) {
    if (joystick_ == nullptr || instance != instance_)
        return false;
    close();
    return true;
}

// A gamepad is first gathered into the shared layout and converted by controller_from_gamepad; any
// other device is copied number by number. Both paths take SDL's current values without pumping
// events, so the caller must have done that.
controller_state joystick_port::read() const {
    controller_state s;
    if (joystick_ == nullptr) {
        s.plugged = false;
        return s;
    }
    if (controller_ != nullptr) {
        gamepad_reading pad;
        // An axis the pad lacks keeps the value gamepad_reading starts with, rather than a reading
        // SDL would give as 0.
        for (std::size_t a = 0; a < pad_axis_count; ++a) {
            if (SDL_GameControllerHasAxis(controller_, sdl_pad_axes[a]) == SDL_TRUE)
                pad.axes[a] =
                    position_from_sdl_axis(SDL_GameControllerGetAxis(controller_, sdl_pad_axes[a]));
        }
        for (std::size_t b = 0; b < pad_button_count; ++b)
            pad.buttons[b] = SDL_GameControllerGetButton(controller_, sdl_pad_buttons[b]) != 0;
        return controller_from_gamepad(pad);
    }
    int axes = SDL_JoystickNumAxes(joystick_);
    // This loop visits all the axes of the state, not just those of the device, so that the
    // missing ones are marked absent: an empty axis differs from one resting at 0. Buttons and
    // hats stop at whichever count is smaller, and the rest keep their initial values.
    for (int k = 0; k < static_cast<int>(s.axes.size()); ++k) {
        if (k < axes)
            s.axes[static_cast<std::size_t>(k)] =
                position_from_sdl_axis(SDL_JoystickGetAxis(joystick_, k));
        else
            s.axes[static_cast<std::size_t>(k)].reset();  // the device has no such axis
    }
    int buttons = SDL_JoystickNumButtons(joystick_);
    for (int b = 0; b < static_cast<int>(s.buttons.size()) && b < buttons; ++b)
        s.buttons[static_cast<std::size_t>(b)] = SDL_JoystickGetButton(joystick_, b) != 0;
    int hats = SDL_JoystickNumHats(joystick_);
    for (int h = 0; h < static_cast<int>(s.hats.size()) && h < hats; ++h)
        s.hats[static_cast<std::size_t>(h)] = hat_from_sdl(SDL_JoystickGetHat(joystick_, h));
    return s;
}

// An empty port returns before SDL is asked anything. Otherwise the numbered axes, buttons and
// hats are listed for a gamepad too, after its named controls, so both views of the same device
// are available.
device_view joystick_port::view(const stick_model* model) const {
    device_view v;
    v.name = name_;
    v.identifier = guid_;
    v.plugged = joystick_ != nullptr;
    if (joystick_ == nullptr)
        return v;
    if (controller_ != nullptr) {
        // The triggers reach the port only on a pad without a right stick.
        const bool right_stick =
            SDL_GameControllerHasAxis(controller_, SDL_CONTROLLER_AXIS_RIGHTX) == SDL_TRUE;
        for (std::size_t a = 0; a < pad_axis_count; ++a) {
            if (SDL_GameControllerHasAxis(controller_, sdl_pad_axes[a]) != SDL_TRUE)
                continue;
            const auto axis = static_cast<pad_axis>(a);
            const bool trigger = axis == pad_axis::left_trigger || axis == pad_axis::right_trigger;
            // The third value tells whether the control reaches the port. Without a model it is
            // false; with one, a trigger on a pad that has a right stick is also false, whatever
            // the model's own mapping says.
            v.pad_axes.push_back({std::string(pad_axis_name(axis)),
                                  SDL_GameControllerGetAxis(controller_, sdl_pad_axes[a]),
                                  model != nullptr && !(trigger && right_stick) &&
                                      !pad_axis_reaches(*model, axis).empty(),
                                  trigger});
        }
        for (std::size_t b = 0; b < pad_button_count; ++b) {
            if (SDL_GameControllerHasButton(controller_, sdl_pad_buttons[b]) != SDL_TRUE)
                continue;
            const auto button = static_cast<pad_button>(b);
            v.pad_buttons.push_back(
                {std::string(pad_button_name(button)),
                 SDL_GameControllerGetButton(controller_, sdl_pad_buttons[b]),
                 model != nullptr && !pad_button_reaches(*model, button).empty(), false});
        }
        // Beyond the layout the port knows: SDL's extra buttons, which reach nothing.
        static constexpr std::pair<SDL_GameControllerButton, const char*> extra[] = {
            {SDL_CONTROLLER_BUTTON_MISC1, "Misc"},
            {SDL_CONTROLLER_BUTTON_PADDLE1, "Paddle 1"},
            {SDL_CONTROLLER_BUTTON_PADDLE2, "Paddle 2"},
            {SDL_CONTROLLER_BUTTON_PADDLE3, "Paddle 3"},
            {SDL_CONTROLLER_BUTTON_PADDLE4, "Paddle 4"},
            {SDL_CONTROLLER_BUTTON_TOUCHPAD, "Touchpad"}};
        for (const auto& [button, name] : extra) {
            if (SDL_GameControllerHasButton(controller_, button) == SDL_TRUE)
                v.pad_buttons.push_back(
                    {name, SDL_GameControllerGetButton(controller_, button), false, false});
        }
    }
    for (int k = 0; k < SDL_JoystickNumAxes(joystick_); ++k)
        v.axes.push_back(SDL_JoystickGetAxis(joystick_, k));
    v.axis_min = SDL_JOYSTICK_AXIS_MIN;
    v.axis_max = SDL_JOYSTICK_AXIS_MAX;
    for (int b = 0; b < SDL_JoystickNumButtons(joystick_); ++b)
        v.buttons.push_back(SDL_JoystickGetButton(joystick_, b) != 0);
    for (int h = 0; h < SDL_JoystickNumHats(joystick_); ++h)
        v.hats.push_back(hat_words_from_sdl(SDL_JoystickGetHat(joystick_, h)));
    return v;
}

// The new device's name replaces the whole choice, index included, so that after an unplugging the
// lead waits for a device of that name.
bool joystick_port::take_next(std::FILE* err) {
    const int n = SDL_NumJoysticks();
    int here = -1;
    for (int i = 0; i < n; ++i)
        if (holds(i))
            here = i;
    // Steps 1 to n visit each index once, the current one last. With n = 3 and here = 1 the order
    // is 2, 0, 1; with nothing open here is -1 and the order is 0, 1, 2.
    for (int step = 1; step <= n; ++step) {
        const int i = (std::max(here, -1) + step + n) % n;
        if (i == here || (other_ != nullptr && other_->holds(i)))
            continue;
        // The old device is closed before the new one is opened, since open expects an empty port.
        // If the open then fails, the lead stays empty and keeps its former choice.
        const std::string name = device_name(i);
        close();
        if (!open(i, err))
            return false;
        choice_ = joystick_choice{std::nullopt, name};
        return true;
    }
    return false;
}

// The index has to be found before close, which resets the instance that holds compares. open then
// asks SDL afresh whether the device is a gamepad, and that is how a new mapping changes the
// layout.
bool joystick_port::reopen(std::FILE* err) {
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        if (!holds(i))
            continue;
        close();
        return open(i, err);
    }
    return false;
}

std::string joystick_port::rumble(rumble_motors motors, std::uint32_t ms) const {
    if (joystick_ == nullptr)
        return "no device to rumble";
    char time[32];
    // Whole seconds and hundredths in integer arithmetic, the last digit cut off: 1250 ms gives 1
    // and 250 / 10 = 25, so "1.25 s".
    std::snprintf(time, sizeof time, "%u.%02u s", ms / 1000, ms % 1000 / 10);
    int result = 0;
    const char* what = "";
    if (motors == rumble_motors::triggers) {
        if (SDL_JoystickHasRumbleTriggers(joystick_) != SDL_TRUE)
            return "this device has no trigger rumble";
        what = "triggers";
        result = controller_ != nullptr
                     ? SDL_GameControllerRumbleTriggers(controller_, 0xFFFF, 0xFFFF, ms)
                     : SDL_JoystickRumbleTriggers(joystick_, 0xFFFF, 0xFFFF, ms);
    } else {
        if (SDL_JoystickHasRumble(joystick_) != SDL_TRUE)
            return "this device has no rumble";
        // Each motor is silenced only when the other one alone is asked for, so `both` leaves the
        // two at full strength. SDL takes the low-frequency motor first, hence strong before weak
        // in the calls.
        const Uint16 strong = motors == rumble_motors::weak ? 0 : static_cast<Uint16>(0xFFFF);
        const Uint16 weak = motors == rumble_motors::strong ? 0 : static_cast<Uint16>(0xFFFF);
        what = motors == rumble_motors::weak     ? "weak motor"
               : motors == rumble_motors::strong ? "strong motor"
                                                 : "both motors";
        result = controller_ != nullptr ? SDL_GameControllerRumble(controller_, strong, weak, ms)
                                        : SDL_JoystickRumble(joystick_, strong, weak, ms);
    }
    if (result != 0)
        return std::string("rumble refused: ") + SDL_GetError();
    return std::string(what) + ", " + time + ", sent";
}

// The mark is a space when no lead holds the device, which keeps the columns aligned: " A 0 Pad"
// above "   1 Pad". The cut to `columns` applies to the finished line, mark and index included.
std::vector<std::string> device_list_lines(const port_leads& ports, std::size_t columns) {
    std::vector<std::string> lines;
    const int n = SDL_NumJoysticks();
    for (int i = 0; i < n; ++i) {
        const char* who = ports.a().holds(i)                            ? "A"
                          : ports.b() != nullptr && ports.b()->holds(i) ? "B"
                                                                        : " ";
        std::string line = std::string(" ") + who + " " + std::to_string(i) + " " + device_name(i);
        if (line.size() > columns)
            line.resize(columns);
        lines.push_back(std::move(line));
    }
    if (n <= 0)
        lines.emplace_back(" none");
    return lines;
}

// -------------------------------------------------------------- port_leads

port_leads::port_leads(joystick_choice a, std::optional<joystick_choice> b, bool raw_axes)
    : a_(std::move(a), raw_axes) {
    // With one stick b_ stays null, and a_ has no other lead to ask. With two, each lead keeps a
    // plain pointer to the other, which stays valid because a port_leads cannot be copied and b_
    // lives on the heap.
    if (!b)
        return;
    b_ = std::make_unique<joystick_port>(std::move(*b), raw_axes, "--joystick-b");
    a_.beside(b_.get());
    b_->beside(&a_);
}

// A opens first, so B already sees which device is taken. The devices are recorded last: SDL's
// announcements of those present at start then find them known and offer nothing twice.
void port_leads::open_at_start(std::FILE* err) {
    a_.open_at_start(err);
    if (b_)
        b_->open_at_start(err);
    known_ = present_devices();
}

void port_leads::devices_changed(std::optional<SDL_JoystickID> removed, std::FILE* err) {
    // The removal comes before the offers, so a lead that has just been emptied can take a device
    // that arrived in the same frame. B is asked only when A did not hold the device.
    if (removed && !a_.device_removed(*removed) && b_)
        b_->device_removed(*removed);
    const std::vector<SDL_JoystickID> now = present_devices();
    // The position in `now` is the device's current index, as present_devices fills it in order.
    // With known_ = {3, 4} and now = {4, 5}, instance 4 is skipped and instance 5 is offered at
    // index 1.
    for (int i = 0; i < static_cast<int>(now.size()); ++i) {
        if (std::find(known_.begin(), known_.end(), now[static_cast<std::size_t>(i)]) !=
            known_.end())
            continue;  // offered when it came
        if (!a_.device_added(i, err) && b_)
            b_->device_added(i, err);
    }
    // Devices that both leads turned down are recorded as well, so they are not offered again
    // while they stay present; take_next can still reach them.
    known_ = now;
}

std::vector<SDL_JoystickID> port_leads::present_devices() {
    std::vector<SDL_JoystickID> ids;
    for (int i = 0; i < SDL_NumJoysticks(); ++i)
        ids.push_back(SDL_JoystickGetDeviceInstanceID(i));
    return ids;
}

}  // namespace host
