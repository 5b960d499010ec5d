#include "platform/game_port.h"

#include <algorithm>
#include <limits>

namespace platform {

void game_port::plug(const game_port_input& input) {
    take_back_quick_reads();
    input_ = input;
    offer_quick_reads();
}

void game_port::trigger(std::uint64_t now_us) {
    take_back_quick_reads();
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
    offer_quick_reads();
}

void game_port::settle() {
    take_back_quick_reads();
    const std::uint64_t spent = quiet_granted_us_ - quiet_left_us_;
    reads_told_ += spent;
    quiet_granted_us_ = 0;
    quiet_left_us_ = 0;
    // Nothing is left to offer: the next read opens a new span.
    offer_quick_reads();
    if (spent != 0)
        host_->elapse_us(spent);
}

// Out of line, so that a read inside a span stays a few instructions.
[[gnu::noinline]] void game_port::tell_host_of_read() {
    settle();
    ++reads_told_;
    host_->elapse_us(1);
    quiet_granted_us_ = quiet_left_us_ = host_->quiet_us();
}

std::uint8_t game_port::read() {
    take_back_quick_reads();
    const std::uint8_t b = read_one();
    offer_quick_reads();
    return b;
}

std::uint8_t game_port::read_one() {
    if (quiet_left_us_ > 0) {
        --quiet_left_us_;
    } else {
        // The host may plug something else while it hears of the time.
        tell_host_of_read();
    }
    const std::uint8_t b = byte_now();
    if (axes_running_ != 0) {
        for (std::size_t k = 0; k < 4; ++k) {
            if ((axes_running_ >> k & 1) != 0 && --remaining_[k] == 0)
                axes_running_ &= static_cast<std::uint8_t>(~(1u << k));
        }
    }
    return b;
}

std::uint8_t game_port::byte_now() const {
    if (!input_.plugged)
        return 0xFF;
    return static_cast<std::uint8_t>((input_.lines & 0x0F) << 4 | axes_endless_ | axes_running_);
}

void game_port::take_back_quick_reads() {
    const std::uint32_t n = quick_offered_ - quick_.left;
    if (n == 0)
        return;
    quick_offered_ = quick_.left;
    // Each of them was read inside the span and before any timer fell.
    quiet_left_us_ -= n;
    for (std::size_t k = 0; k < 4; ++k) {
        if ((axes_running_ >> k & 1) != 0 && (remaining_[k] -= n) == 0)
            axes_running_ &= static_cast<std::uint8_t>(~(1u << k));
    }
}

void game_port::offer_quick_reads() {
    std::uint64_t n = quiet_left_us_;
    for (std::size_t k = 0; k < 4; ++k) {
        if ((axes_running_ >> k & 1) != 0)
            n = std::min<std::uint64_t>(n, remaining_[k]);
    }
    quick_.byte = byte_now();
    quick_.left = quick_offered_ = static_cast<std::uint32_t>(
        std::min<std::uint64_t>(n, std::numeric_limits<std::uint32_t>::max()));
}

game_port_state game_port::state() const {
    const std::uint32_t quick = quick_offered_ - quick_.left;
    game_port_state s;
    s.input = input_;
    s.remaining = remaining_;
    for (std::size_t k = 0; k < 4; ++k) {
        if ((axes_running_ >> k & 1) != 0)
            s.remaining[k] -= quick;
        s.endless[k] = (axes_endless_ >> k & 1) != 0;
    }
    s.trigger_us = trigger_us_;
    s.triggers = triggers_;
    s.reads = reads_told_ + (quiet_granted_us_ - (quiet_left_us_ - quick));
    return s;
}

void game_port::reset() {
    host* h = host_;
    *this = game_port(*h);
}

}  // namespace platform
