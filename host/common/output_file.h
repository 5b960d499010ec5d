// Output files that never show half-written: the bytes go to a temporary
// file beside the destination, which is renamed over it once every write and
// the close have succeeded. A failure removes the temporary file and leaves
// whatever the destination held before. A new file gets the default mode
// (0666 less the umask), whatever the file it replaces had.
//
// The destination's folder is opened once, when the output is opened: the
// temporary file is made in it and renamed in it, so a folder renamed or
// swapped for a link meanwhile cannot send the file elsewhere.
//
// A destination that already exists and is no regular file (a terminal, a
// pipe, /dev/null) has no contents to protect and its node must stay: it is
// written directly. A destination that is a folder is refused.
//
// Two ways to name a destination: a path given by the user (--trace, ...),
// where a symbolic link is followed, so the file it points to is replaced;
// and a name inside an output_folder (a script's shots and dumps), where no
// symbolic link is followed anywhere: one in the way of a folder refuses the
// output, one in place of the file is replaced by the file.
//
// Writes wait for a slow reader only until a stop signal comes
// (write_unless_stopped): stopped() then tells the write was cut short.
#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

namespace host {

// A folder that outputs are made in, opened once.
class output_folder {
  public:
    output_folder() = default;
    ~output_folder();
    output_folder(const output_folder&) = delete;
    output_folder& operator=(const output_folder&) = delete;

    // `folder` as the user named it (its links followed). False with a reason.
    bool open(const std::filesystem::path& folder, std::string* error);
    bool is_open() const { return fd_ >= 0; }
    int fd() const { return fd_; }
    const std::filesystem::path& path() const { return path_; }

  private:
    int fd_ = -1;
    std::filesystem::path path_;
};

// Where an output goes: `name` inside `folder`, which the message calls `file`.
struct output_place {
    const output_folder* folder = nullptr;
    std::filesystem::path name;  // relative, without "." or ".."
    std::filesystem::path file;  // the folder's path / name
};

class output_file {
  public:
    output_file() = default;
    ~output_file();  // an output never committed is discarded
    output_file(const output_file&) = delete;
    output_file& operator=(const output_file&) = delete;

    // Creates the temporary file for `destination`. False with a reason in
    // *error (when given): the folder is missing, the destination is a folder, ...
    bool open(const std::filesystem::path& destination, std::string* error);
    // The same for a name inside a folder opened before, no link followed.
    bool open(const output_place& place, std::string* error);
    bool is_open() const { return stream_ != nullptr; }
    // The open file, for a writer that streams into it (its own errors are its to check).
    std::FILE* stream() const { return stream_; }

    // Appends bytes; false once any write has failed (later writes do nothing).
    bool write(std::string_view bytes);
    bool write(const void* data, std::size_t size);
    bool ok() const { return is_open() && write_errno_ == 0; }
    // Hands what was written so far to the temporary file (which a crash leaves behind).
    bool flush();
    // A write was cut short by a stop signal (the run ends as the signal says).
    bool stopped() const;

    // Flushes, closes and puts the file in place. False with a reason in
    // *error when a write, the close or the rename failed: the destination
    // is then as it was before.
    bool commit(std::string* error);
    // Drops the temporary file; the destination stays as it was.
    void discard();

    // The destination (its link followed for a path given by the user).
    const std::filesystem::path& destination() const { return destination_; }

  private:
    bool create(const std::string& shown, std::string* error);
    void close_folder();

    std::filesystem::path destination_;
    int folder_fd_ = -1;     // the destination's folder
    std::string leaf_;       // the destination's name in it
    std::string temporary_;  // in the same folder; empty when written directly
    std::FILE* stream_ = nullptr;
    int write_errno_ = 0;
};

// The whole of `size` bytes as the file `destination`, through output_file.
bool write_output_file(const std::filesystem::path& destination, const void* data, std::size_t size,
                       std::string* error);
bool write_output_file(const output_place& place, const void* data, std::size_t size,
                       std::string* error);

}  // namespace host
