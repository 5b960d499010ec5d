/*
 * Hands the machine one frame of input: the keys first, then a single plug of the game port.
 * take_keys stores the machine and the frame number that deliver and plug work with, so it has to
 * run before plug. The replay player calls back through the sink into deliver, so typed and
 * scripted keys take one path to the machine and the recording.
 */
#include "host/common/input_choice.h"

#include <utility>

#include "host/common/demo_stick.h"

namespace host {

// The model is kept by pointer, so it has to outlive this object.
input_choice::input_choice(const stick_model& model, bool demo, std::optional<script> replay,
                           picture_writer write_picture, std::FILE* err)
    : model_(&model), demo_(demo), write_picture_(write_picture) {
    if (replay)
        player_.emplace(std::move(*replay), model, err);
}

void input_choice::deliver(platform::keystroke k) {
    m_->push_key(k);
    if (recording_ != nullptr)
        recording_->key(frame_, k);
}

void input_choice::take_keys(platform::machine& m, std::uint64_t frame,
                             std::span<const platform::keystroke> typed) {
    m_ = &m;
    frame_ = frame;
    for (const platform::keystroke& k : typed)
        deliver(k);
    if (player_)
        player_->run_due(frame, *this);
}

void input_choice::plug(const live_sticks& live) {
    controller_state c{};
    platform::game_port_input input{};
    switch (driving()) {
        case driver::replay:
            c = player_->stick().controller;
            input = player_->port_input();  // the raw lines of the script too
            break;
        case driver::demo:
            c = demo_controller(frame_);
            input = to_game_port(*model_, c);
            break;
        case driver::live:
            // Two sticks are one four-axis controller to the 4a4b model they
            // require: the port a Y-cable makes, and what a recording keeps.
            c = live.b ? y_cable_controller(live.a, *live.b) : live.a;
            input = to_game_port(*model_, c);
            break;
    }
    m_->plug_game_port(input);
    if (recording_ != nullptr)
        recording_->controller(frame_, c);
}

int input_choice::finish(platform::machine& m, int code) {
    // The end lines reach the machine through m_; frame_ stays as it was, so their keys are
    // recorded under the last frame taken.
    m_ = &m;
    if (!player_)
        return code;
    player_->run_at_end(*this);
    return player_->exit_code(code);
}

}  // namespace host
