// A fixed block of bytes that starts as zeros without being written: it comes
// from calloc, which hands a large block over as pages the system maps on
// first use, so memory a run never touches costs neither time nor space.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <new>

namespace platform {

class zeroed_block {
  public:
    // No bytes at all, until a block is made and moved in.
    zeroed_block() = default;
    explicit zeroed_block(std::size_t bytes) : bytes_(allocate(bytes)), size_(bytes) {}

    std::uint8_t* data() { return bytes_.get(); }
    const std::uint8_t* data() const { return bytes_.get(); }
    std::size_t size() const { return size_; }
    std::uint8_t& operator[](std::size_t i) { return bytes_[i]; }
    const std::uint8_t& operator[](std::size_t i) const { return bytes_[i]; }

    // All zeros again; the pages written so far go back to the system.
    void clear() { bytes_ = allocate(size_); }

  private:
    struct release {
        void operator()(std::uint8_t* p) const { std::free(p); }
    };
    static std::unique_ptr<std::uint8_t[], release> allocate(std::size_t bytes) {
        auto* p = static_cast<std::uint8_t*>(std::calloc(bytes, 1));
        if (p == nullptr)
            throw std::bad_alloc();
        return std::unique_ptr<std::uint8_t[], release>(p);
    }

    std::unique_ptr<std::uint8_t[], release> bytes_;
    std::size_t size_ = 0;
};

}  // namespace platform
