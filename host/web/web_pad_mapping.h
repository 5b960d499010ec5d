// The page's mapping of a pad the browser reads in its own numbering
// (mapping ""): the shared sequence (host/common/pad_mapping.h) asks each
// control of the standard layout, the pad's frames give the answers, and the
// line made is read back as a mapping that puts the pad in the browser's
// standard numbering (host/web/web_gamepad.h), for the page's session.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "host/common/pad_mapping.h"
#include "host/web/web_gamepad.h"

namespace host {

// An axis moved this far from where it rested is an answer, as in the window.
inline constexpr double browser_mapping_threshold = 0.5;

// What a line's field binds a control to, in the pad's own numbering.
struct mapped_input {
    enum class kind { none, button, axis, hat } what = kind::none;
    int index = 0;
    // axis: 0 the whole axis, +1 or -1 its half that way; hat: its bits.
    int half = 0;
    bool inverted = false;  // "~": the whole axis the other way
};

// A mapping line read back: the input of each standard button (0..16) and
// axis (0..3).
struct browser_pad_mapping {
    std::array<mapped_input, standard_buttons> buttons{};
    std::array<mapped_input, 4> axes{};
};

// The controls of `line` (GUID,NAME,control:input,...) that the standard
// layout has; other fields (platform:, crc:) are passed over. nullopt when a
// control's input is not one a line can hold.
std::optional<browser_pad_mapping> parse_mapping_line(std::string_view line);

// The pad in the standard numbering: a stick's axis from a whole axis (or
// inverted), a button or a trigger from a button or an axis's half, a
// trigger from a whole axis (-1..+1 as 0..1), a button from a whole axis
// pressed from its middle on. A control the line lacks or the pad has not
// reads at rest; a hat, which the browser never gives, does too.
browser_gamepad apply_mapping(const browser_pad_mapping& mapping, const browser_gamepad& raw);

// The GUID and name a line for the window takes from the browser's id of a
// pad: its vendor and product as Chromium ("Name (Vendor: 0079 Product:
// 0011)") and Firefox ("79-11-Name") write them, as a USB device's GUID
// without version; with neither, `known` is false and the GUID zeros.
struct browser_pad_identity {
    std::string guid;
    std::string name;
    bool known = false;
};
browser_pad_identity identity_of_browser_pad(std::string_view id);

// One run of the sequence on a pad's frames: a button newly pressed, an axis
// newly past the threshold from where it rested when the run began.
class browser_pad_mapper {
  public:
    void start(const browser_gamepad& at_rest, const browser_pad_identity& who);
    void stop() { sequence_.reset(); }
    bool active() const { return sequence_.has_value(); }
    std::string prompt() const { return sequence_ ? sequence_->prompt() : std::string(); }
    // The pad's frame: true when it answered the control asked.
    bool take(const browser_gamepad& pad);
    void skip();
    // Every control has had its turn: the line, ending with `platform`'s
    // field unless it is empty, and the run ends.
    std::optional<std::string> finished(std::string_view platform);

    // The most axes and buttons it follows (the page hands over fewer).
    static constexpr std::size_t most = 64;

  private:
    std::optional<mapping_sequence> sequence_;
    std::array<double, most> rest_{};
    std::array<signed char, most> past_{};  // -1, 0, +1 per axis as of the last frame
    std::array<bool, most> pressed_{};
};

}  // namespace host
