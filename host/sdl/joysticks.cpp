#include "host/sdl/joysticks.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "host/common/quoted.h"
#include "host/common/script_runner.h"

namespace host {

namespace {

constexpr int virtual_axes = 4;
constexpr int virtual_buttons = 6;
constexpr int virtual_hats = 2;
constexpr const char* virtual_name = "TestManette virtual stick";

std::string lower(std::string s) {
    for (char& c : s)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return s;
}

std::string device_name(int device_index) {
    const char* n = SDL_JoystickNameForIndex(device_index);
    return n != nullptr ? n : "(no name)";
}

Uint8 sdl_hat_bits(hat_position h) {
    switch (h) {
        case hat_position::up:
            return SDL_HAT_UP;
        case hat_position::down:
            return SDL_HAT_DOWN;
        case hat_position::left:
            return SDL_HAT_LEFT;
        case hat_position::right:
            return SDL_HAT_RIGHT;
        case hat_position::centre:
            break;
    }
    return SDL_HAT_CENTERED;
}

}  // namespace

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

double position_from_sdl_axis(Sint16 value) {
    // -32768 is one step beyond -32767: both are the stop.
    return std::max(-1.0, static_cast<double>(value) / 32767.0);
}

Sint16 sdl_axis_from_position(double p) {
    double v = std::isnan(p) ? 0.0 : std::clamp(p, -1.0, 1.0);
    return static_cast<Sint16>(std::lround(v * 32767.0));
}

void list_joysticks(std::FILE* out) {
    int n = SDL_NumJoysticks();
    if (n <= 0) {
        std::fputs("No joystick or gamepad found.\n", out);
        return;
    }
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
        if (SDL_IsGameController(i)) {
            const char* pad = SDL_GameControllerNameForIndex(i);
            std::fprintf(out, ", gamepad \"%s\"", pad != nullptr ? pad : "");
        }
        std::fputc('\n', out);
        SDL_JoystickClose(j);
    }
}

// ------------------------------------------------------------ joystick_port

bool joystick_port::matches(int device_index) const {
    if (choice_.name.empty())
        return true;
    return lower(device_name(device_index)).find(lower(choice_.name)) != std::string::npos;
}

bool joystick_port::open(int device_index, std::FILE* err) {
    SDL_Joystick* j = SDL_JoystickOpen(device_index);
    if (j == nullptr) {
        std::fprintf(err, "testmanette: joystick %d (%s) cannot be opened: %s\n", device_index,
                     device_name(device_index).c_str(), SDL_GetError());
        return false;
    }
    joystick_ = j;
    instance_ = SDL_JoystickInstanceID(j);
    return true;
}

void joystick_port::close() {
    if (joystick_ != nullptr)
        SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    instance_ = -1;
}

bool joystick_port::open_at_start(std::FILE* err) {
    int n = SDL_NumJoysticks();
    if (choice_.index) {
        if (*choice_.index < n)
            return open(*choice_.index, err);
        std::fprintf(err, "testmanette: --joystick: there is no device %d (%d found)\n",
                     *choice_.index, std::max(n, 0));
        return false;
    }
    for (int i = 0; i < n; ++i)
        if (matches(i))
            return open(i, err);
    if (!choice_.name.empty())
        std::fprintf(err, "testmanette: --joystick: no device named like %s yet\n",
                     host::quoted(choice_.name).c_str());
    return false;
}

bool joystick_port::device_added(int device_index, std::FILE* err) {
    // SDL also announces the devices that were there at start.
    if (joystick_ != nullptr || !matches(device_index))
        return false;
    return open(device_index, err);
}

bool joystick_port::device_removed(SDL_JoystickID instance) {
    if (joystick_ == nullptr || instance != instance_)
        return false;
    close();
    return true;
}

controller_state joystick_port::read() const {
    controller_state s;
    if (joystick_ == nullptr) {
        s.plugged = false;
        return s;
    }
    int axes = SDL_JoystickNumAxes(joystick_);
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

// ----------------------------------------------------------- virtual_joystick

virtual_joystick::virtual_joystick(script s) : script_(std::move(s)) {
    const script_event* bad = first_line_outside(
        script_, {script_command::stick, script_command::press, script_command::release,
                  script_command::hat, script_command::unplug, script_command::plug});
    if (bad != nullptr)
        throw script_error(script_.source, bad->line,
                           "a virtual joystick takes only stick, press, release, hat, unplug "
                           "and plug lines");
}

virtual_joystick::~virtual_joystick() {
    detach();
}

bool virtual_joystick::attach(std::string* error) {
    if (joystick_ != nullptr)
        return true;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;
    desc.naxes = virtual_axes;
    desc.nbuttons = virtual_buttons;
    desc.nhats = virtual_hats;
    desc.name = virtual_name;
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        if (error != nullptr)
            *error = SDL_GetError();
        return false;
    }
    joystick_ = SDL_JoystickOpen(index);
    if (joystick_ == nullptr) {
        if (error != nullptr)
            *error = SDL_GetError();
        SDL_JoystickDetachVirtual(index);
        return false;
    }
    instance_ = SDL_JoystickInstanceID(joystick_);
    push_state();
    return true;
}

void virtual_joystick::detach() {
    if (joystick_ == nullptr)
        return;
    SDL_JoystickClose(joystick_);
    joystick_ = nullptr;
    for (int i = 0; i < SDL_NumJoysticks(); ++i) {
        if (SDL_JoystickGetDeviceInstanceID(i) == instance_) {
            SDL_JoystickDetachVirtual(i);
            break;
        }
    }
    instance_ = -1;
}

void virtual_joystick::push_state() {
    if (joystick_ == nullptr)
        return;
    for (int k = 0; k < virtual_axes; ++k) {
        const std::optional<double>& a = state_.axes[static_cast<std::size_t>(k)];
        // A device cannot lose an axis: an absent one rests at the centre.
        SDL_JoystickSetVirtualAxis(joystick_, k, sdl_axis_from_position(a.value_or(0.0)));
    }
    for (int b = 0; b < virtual_buttons; ++b)
        SDL_JoystickSetVirtualButton(
            joystick_, b, state_.buttons[static_cast<std::size_t>(b)] ? SDL_PRESSED : SDL_RELEASED);
    for (int h = 0; h < virtual_hats; ++h)
        SDL_JoystickSetVirtualHat(joystick_, h,
                                  sdl_hat_bits(state_.hats[static_cast<std::size_t>(h)]));
}

void virtual_joystick::advance(std::uint64_t frame) {
    while (next_ < script_.timed.size() && script_.timed[next_].frame <= frame) {
        const script_event& e = script_.timed[next_++];
        if (e.command == script_command::unplug) {
            detach();
            continue;
        }
        if (e.command == script_command::plug) {
            attach(nullptr);
            continue;
        }
        scripted_stick s;
        s.controller = state_;
        s.apply(e);
        state_ = s.controller;
        push_state();
    }
}

}  // namespace host
