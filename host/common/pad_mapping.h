// A gamepad mapping made by hand, for a pad SDL does not know: the user is
// asked for each control of the standard layout in turn (pressing a button,
// pushing a stick right or down, pulling a trigger), may skip what the pad
// lacks, and the answers make a mapping line as SDL_GAMECONTROLLERCONFIG
// and SDL_GameControllerAddMapping take it:
//   GUID,NAME,a:b1,b:b2,...,leftx:a0,lefty:a1~,dpup:h0.1,dpleft:-a6,
// A stick axis pushed the other way than asked is written inverted (~); a
// d-pad direction on an axis is its half (+a6, -a6); a trigger on an axis
// takes the whole axis, from its stop at rest. An input already given to
// another control is passed over (a stick moved on the diagonal, a noisy
// axis), so one input never lands on two controls.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// What the front end saw the pad do, in its own numbering.
struct raw_input {
    enum class kind { button, axis, hat } what = kind::button;
    int index = 0;
    // axis: +1 or -1, the way it moved from rest; hat: SDL's bits of the
    // direction (1 up, 2 right, 4 down, 8 left); button: unused.
    int value = 0;
};

class mapping_sequence {
  public:
    mapping_sequence(std::string guid, std::string name);

    // The control asked for now, SDL's name of it ("a", "leftx"), and what
    // the user is asked to do ("Press A (bottom)"); nullopt when every
    // control has had its turn.
    std::optional<std::string_view> asked() const;
    std::string prompt() const;
    // The input for the control asked: false (and nothing changes) when it
    // cannot be that control or is another's already.
    bool take(raw_input in);
    void skip();
    bool done() const { return !asked(); }
    // The line so far: the controls given, in the order asked.
    std::string line() const;

  private:
    struct bound {
        std::size_t control;
        raw_input in;
    };
    std::string guid_, name_;
    std::size_t next_ = 0;
    std::vector<bound> bound_;
};

}  // namespace host
