#include "platform/game_port.h"

namespace platform {

void game_port::trigger(std::uint64_t now_us) {
    trigger_us_ = now_us;
    ++triggers_;
    axes_running_ = 0;
    axes_endless_ = 0;
    for (std::size_t k = 0; k < 4; ++k) {
        const std::int32_t c = input_.counts[k];
        const auto bit = static_cast<std::uint8_t>(1u << k);
        remaining_[k] = (input_.plugged && c > 0) ? static_cast<std::uint32_t>(c) : 0;
        if (input_.plugged && c < 0)
            axes_endless_ |= bit;
        if (remaining_[k] > 0)
            axes_running_ |= bit;
    }
}

void game_port::settle() {
    const std::uint64_t spent = quiet_granted_us_ - quiet_left_us_;
    reads_told_ += spent;
    quiet_granted_us_ = 0;
    quiet_left_us_ = 0;
    if (spent != 0)
        host_->elapse_us(spent);
}

// Out of line, so that the read's common path stays a few instructions.
[[gnu::noinline]] void game_port::tell_host_of_read() {
    settle();
    ++reads_told_;
    host_->elapse_us(1);
    quiet_granted_us_ = quiet_left_us_ = host_->quiet_us();
}

std::uint8_t game_port::read() {
    if (quiet_left_us_ > 0) [[likely]] {
        --quiet_left_us_;
    } else {
        tell_host_of_read();
    }
    if (!input_.plugged)
        return 0xFF;
    auto b = static_cast<std::uint8_t>((input_.lines & 0x0F) << 4 | axes_endless_);
    if (axes_running_ != 0) {
        b |= axes_running_;
        for (std::size_t k = 0; k < 4; ++k) {
            if ((axes_running_ >> k & 1) != 0 && --remaining_[k] == 0)
                axes_running_ &= static_cast<std::uint8_t>(~(1u << k));
        }
    }
    return b;
}

game_port_state game_port::state() const {
    game_port_state s;
    s.input = input_;
    s.remaining = remaining_;
    for (std::size_t k = 0; k < 4; ++k)
        s.endless[k] = (axes_endless_ >> k & 1) != 0;
    s.trigger_us = trigger_us_;
    s.triggers = triggers_;
    s.reads = reads_told_ + (quiet_granted_us_ - quiet_left_us_);
    return s;
}

void game_port::reset() {
    host* h = host_;
    *this = game_port(*h);
}

}  // namespace platform
