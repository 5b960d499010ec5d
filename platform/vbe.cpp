// Placeholder adapter without a VBE: every 4Fxxh call leaves AX as it was.
// The real adapter profiles replace this file.
#include "platform/vbe.h"

namespace platform {

namespace {
class no_vbe final : public vbe_bios {
public:
    std::uint16_t controller_info(std::uint8_t*) override { return 0x4F00; }
    std::uint16_t mode_info(std::uint16_t, std::uint8_t*) override { return 0x4F01; }
    std::uint16_t set_mode(std::uint16_t) override { return 0x4F02; }
    std::uint16_t current_mode(std::uint16_t&) override { return 0x4F03; }
    std::uint16_t get_window(std::uint8_t, std::uint16_t&) override { return 0x4F05; }
    void window_function(std::uint8_t, std::uint16_t) override {}
    std::uint32_t write_window_offset() const override { return 0; }
    std::uint32_t read_window_offset() const override { return 0; }
    void reset_windows() override {}
    std::uint16_t start_mode() const override { return 0x03; }
    std::uint64_t window_moves() const override { return 0; }
};
}  // namespace

std::unique_ptr<vbe_bios> vbe_bios::create(machine&, const std::string&) {
    return std::make_unique<no_vbe>();
}

}  // namespace platform
