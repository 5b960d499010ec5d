#include "host/sdl/joysticks.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <utility>

#include "host/common/quoted.h"
#include "host/common/script_runner.h"

namespace host {

namespace {

constexpr int virtual_axes = 4;
constexpr int virtual_buttons = 6;
constexpr int virtual_hats = 2;
constexpr const char* virtual_name = "TestManette virtual stick";

// The virtual gamepad's own numbering (see joysticks.h), and the mapping that
// tells SDL where its gamepad layout lies.
constexpr const char* virtual_pad_name = "TestManette virtual gamepad";
constexpr int virtual_pad_axes = 6;
constexpr int virtual_pad_buttons = 8;
constexpr int virtual_pad_left_trigger = 2;
constexpr int virtual_pad_right_trigger = 5;
// Its axis and button for the script's axes 1 to 4 and buttons 1 to 6.
constexpr std::array<int, 4> virtual_pad_axis_of{0, 1, 3, 4};
constexpr std::array<int, 6> virtual_pad_button_of{1, 2, 0, 3, 4, 5};
constexpr const char* virtual_pad_mapping =
    "x:b0,a:b1,b:b2,y:b3,leftshoulder:b4,rightshoulder:b5,back:b6,start:b7,"
    "leftx:a0,lefty:a1,lefttrigger:a2,rightx:a3,righty:a4,righttrigger:a5,"
    "dpup:h0.1,dpright:h0.2,dpdown:h0.4,dpleft:h0.8";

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

// SDL's game controller inputs in the shared gamepad layout, in its order.
constexpr std::array<SDL_GameControllerAxis, pad_axis_count> sdl_pad_axes{
    SDL_CONTROLLER_AXIS_LEFTX,  SDL_CONTROLLER_AXIS_LEFTY,       SDL_CONTROLLER_AXIS_RIGHTX,
    SDL_CONTROLLER_AXIS_RIGHTY, SDL_CONTROLLER_AXIS_TRIGGERLEFT, SDL_CONTROLLER_AXIS_TRIGGERRIGHT};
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

Sint16 sdl_axis_from_position(double p) {
    double v = std::isnan(p) ? 0.0 : std::clamp(p, -1.0, 1.0);
    return static_cast<Sint16>(std::lround(v * 32767.0));
}

std::string_view layout_name(device_layout layout) {
    return layout == device_layout::gamepad ? "gamepad layout" : "own numbering";
}

void list_joysticks(std::FILE* out, bool raw_axes) {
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
        bool gamepad = SDL_IsGameController(i) == SDL_TRUE;
        if (gamepad) {
            const char* pad = SDL_GameControllerNameForIndex(i);
            std::fprintf(out, ", gamepad \"%s\"", pad != nullptr ? pad : "");
        }
        std::fprintf(out, ", %s%s\n", layout_name(layout_for(gamepad, raw_axes)).data(),
                     gamepad && raw_axes ? " (--raw-axes)" : "");
        SDL_JoystickClose(j);
    }
}

// ------------------------------------------------------------ joystick_port

bool joystick_port::holds(int device_index) const {
    return joystick_ != nullptr && SDL_JoystickGetDeviceInstanceID(device_index) == instance_;
}

bool joystick_port::matches(int device_index) const {
    if (other_ != nullptr && other_->holds(device_index))
        return false;  // the other stick's
    if (choice_.name.empty())
        return true;
    return lower(device_name(device_index)).find(lower(choice_.name)) != std::string::npos;
}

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
    char guid[33] = {};
    SDL_JoystickGetGUIDString(SDL_JoystickGetGUID(j), guid, sizeof guid);
    guid_ = guid;
    return true;
}

void joystick_port::close() {
    if (controller_ != nullptr)
        SDL_GameControllerClose(controller_);  // and its joystick
    else if (joystick_ != nullptr)
        SDL_JoystickClose(joystick_);
    controller_ = nullptr;
    joystick_ = nullptr;
    instance_ = -1;
}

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
    if (controller_ != nullptr) {
        gamepad_reading pad;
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

device_view joystick_port::view() const {
    device_view v;
    v.name = name_;
    v.identifier = guid_;
    v.plugged = joystick_ != nullptr;
    if (joystick_ == nullptr)
        return v;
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

// -------------------------------------------------------------- port_leads

port_leads::port_leads(joystick_choice a, std::optional<joystick_choice> b, bool raw_axes)
    : a_(std::move(a), raw_axes) {
    if (!b)
        return;
    b_ = std::make_unique<joystick_port>(std::move(*b), raw_axes, "--joystick-b");
    a_.beside(b_.get());
    b_->beside(&a_);
}

void port_leads::open_at_start(std::FILE* err) {
    a_.open_at_start(err);
    if (b_)
        b_->open_at_start(err);
}

void port_leads::device_added(int device_index, std::FILE* err) {
    if (!a_.device_added(device_index, err) && b_)
        b_->device_added(device_index, err);
}

void port_leads::device_removed(SDL_JoystickID instance) {
    if (!a_.device_removed(instance) && b_)
        b_->device_removed(instance);
}

// ----------------------------------------------------------- virtual_joystick

virtual_joystick::virtual_joystick(script s, bool gamepad, std::string_view suffix)
    : script_(std::move(s)),
      gamepad_(gamepad),
      name_(std::string(gamepad ? virtual_pad_name : virtual_name) + std::string(suffix)) {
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

bool virtual_joystick::start(std::string* error) {
    if (started_)
        return true;
    while (next_ < script_.timed.size() && script_.timed[next_].frame == 0)
        play(script_.timed[next_++]);
    started_ = true;
    return !plugged_ || attach(error);
}

bool virtual_joystick::attach(std::string* error) {
    if (joystick_ != nullptr)
        return true;
    SDL_VirtualJoystickDesc desc{};
    desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
    desc.type = SDL_JOYSTICK_TYPE_UNKNOWN;  // a gamepad by the mapping below, not by SDL's guess
    desc.naxes = static_cast<Uint16>(gamepad_ ? virtual_pad_axes : virtual_axes);
    desc.nbuttons = static_cast<Uint16>(gamepad_ ? virtual_pad_buttons : virtual_buttons);
    desc.nhats = static_cast<Uint16>(gamepad_ ? 1 : virtual_hats);
    desc.name = name_.c_str();
    int index = SDL_JoystickAttachVirtualEx(&desc);
    if (index < 0) {
        if (error != nullptr)
            *error = SDL_GetError();
        return false;
    }
    if (gamepad_) {
        // The mapping's GUID without the name's checksum (bytes 2 and 3):
        // SDL then finds it for this device.
        SDL_JoystickGUID guid = SDL_JoystickGetDeviceGUID(index);
        guid.data[2] = 0;
        guid.data[3] = 0;
        char guid_text[33] = {};
        SDL_JoystickGetGUIDString(guid, guid_text, sizeof guid_text);
        std::string mapping = std::string(guid_text) + "," + name_ + "," + virtual_pad_mapping;
        if (SDL_GameControllerAddMapping(mapping.c_str()) < 0 ||
            SDL_IsGameController(index) != SDL_TRUE) {
            if (error != nullptr)
                *error = std::string("SDL does not take the gamepad mapping: ") + SDL_GetError();
            SDL_JoystickDetachVirtual(index);
            return false;
        }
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
    auto axis = [&](std::size_t k) {
        // A device cannot lose an axis: an absent one rests at the centre.
        return sdl_axis_from_position(state_.axes[k].value_or(0.0));
    };
    auto button = [&](std::size_t b) { return state_.buttons[b] ? SDL_PRESSED : SDL_RELEASED; };
    if (gamepad_) {
        for (std::size_t k = 0; k < virtual_pad_axis_of.size(); ++k)
            SDL_JoystickSetVirtualAxis(joystick_, virtual_pad_axis_of[k], axis(k));
        SDL_JoystickSetVirtualAxis(joystick_, virtual_pad_left_trigger, SDL_JOYSTICK_AXIS_MIN);
        SDL_JoystickSetVirtualAxis(joystick_, virtual_pad_right_trigger, SDL_JOYSTICK_AXIS_MIN);
        for (std::size_t b = 0; b < virtual_pad_button_of.size(); ++b)
            SDL_JoystickSetVirtualButton(joystick_, virtual_pad_button_of[b], button(b));
        SDL_JoystickSetVirtualHat(joystick_, 0, sdl_hat_bits(state_.hats[0]));
        return;
    }
    for (int k = 0; k < virtual_axes; ++k)
        SDL_JoystickSetVirtualAxis(joystick_, k, axis(static_cast<std::size_t>(k)));
    for (int b = 0; b < virtual_buttons; ++b)
        SDL_JoystickSetVirtualButton(joystick_, b, button(static_cast<std::size_t>(b)));
    for (int h = 0; h < virtual_hats; ++h)
        SDL_JoystickSetVirtualHat(joystick_, h,
                                  sdl_hat_bits(state_.hats[static_cast<std::size_t>(h)]));
}

void virtual_joystick::play(const script_event& e) {
    if (e.command == script_command::unplug || e.command == script_command::plug) {
        plugged_ = e.command == script_command::plug;
        if (started_ && plugged_)
            attach(nullptr);
        else if (started_)
            detach();
        return;
    }
    scripted_stick s;
    s.controller = state_;
    s.apply(e);
    state_ = s.controller;
    push_state();
}

void virtual_joystick::advance(std::uint64_t frame) {
    while (next_ < script_.timed.size() && script_.timed[next_].frame <= frame)
        play(script_.timed[next_++]);
}

}  // namespace host
