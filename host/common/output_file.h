// Output files that never show half-written: the bytes go to a temporary
// file beside the destination, which is renamed over it once every write and
// the close have succeeded. A failure removes the temporary file and leaves
// whatever the destination held before.
//
// A destination that already exists and is no regular file (a terminal, a
// pipe, /dev/null) has no contents to protect and its node must stay: it is
// written directly. A destination that is a folder is refused. A symbolic
// link is followed, so the file it points to is replaced, not the link.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace host {

class output_file {
  public:
    output_file() = default;
    ~output_file();  // an output never committed is discarded
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;

    // Creates the temporary file for `destination`. False with a reason in
    // *error (when given): the folder is missing, the destination is a folder, ...
    bool open(const std::filesystem::path& destination, std::string* error);
    bool is_open() const { return stream_ != nullptr; }
    // The open file, for a writer that streams into it (its own errors are its to check).
    std::FILE* stream() const { return stream_; }

    // Appends bytes; false once any write has failed (later writes do nothing).
    bool write(std::string_view bytes);
    bool write(const void* data, std::size_t size);
    bool ok() const { return is_open() && write_errno_ == 0; }
    // Hands what was written so far to the temporary file (which a crash leaves behind).
    bool flush();

    // Flushes, closes and puts the file in place. False with a reason in
    // *error when a write, the close or the rename failed: the destination
    // is then as it was before.
    bool commit(std::string* error);
    // Drops the temporary file; the destination stays as it was.
    void discard();

    const std::filesystem::path& destination() const { return destination_; }

  private:
    std::filesystem::path destination_;  // where the file goes (links followed)
    std::filesystem::path temporary_;    // empty when written directly
    std::FILE* stream_ = nullptr;
    int write_errno_ = 0;
};

// The whole of `size` bytes as the file `destination`, through output_file.
bool write_output_file(const std::filesystem::path& destination, const void* data, std::size_t size,
                       std::string* error);

}  // namespace host
