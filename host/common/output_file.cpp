/*
 * Writes an output by filling a temporary file and renaming it over the destination, or by writing
 * straight to a device or pipe. Both output_file::open overloads reduce their destination to an
 * open folder descriptor and a leaf name, from which create() makes the stream. The first failed
 * write or flush is kept in write_errno_, so commit() can judge the whole output at the end. An
 * empty temporary_ means there is nothing to rename or remove. A successful open must come before
 * writing, and commit() must follow, since the destructor discards what was not committed.
 */
#include "host/common/output_file.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

#include "host/common/stop_signal.h"

namespace host {

namespace {

// Tells apart the names made within one process, as the process id does between processes; atomic
// so that threads do not draw the same number.
std::atomic<unsigned> temporary_serial{0};

void set_error(std::string* error, const std::string& text) {
    if (error != nullptr)
        *error = text;
}

// An errno of 0 would read as success in an error message, so it is reported as EIO.
std::string reason(int e) {
    return std::strerror(e != 0 ? e : EIO);
}

// A name of its own beside `leaf`, hidden from a plain listing, within the
// longest name a folder takes: a long `leaf` is cut for it.
std::string temporary_name(const std::string& leaf) {
    // With process id 1234 and serial 0 the tail is ".1234.0.tmp", 11 bytes, and "out.png" becomes
    // ".out.png.1234.0.tmp". The tail is kept whole and only the leaf is cut, because the tail is
    // what makes the name unique.
    std::string tail = ".";
    tail += std::to_string(::getpid());
    tail += '.';
    tail += std::to_string(temporary_serial++);
    tail += ".tmp";
    std::string name = ".";
    name += leaf.substr(0, std::min(leaf.size(), NAME_MAX - 1 - tail.size()));
    name += tail;
    return name;
}

}  // namespace

output_folder::~output_folder() {
    if (fd_ >= 0)
        ::close(fd_);
}

bool output_folder::open(const std::filesystem::path& folder, std::string* error) {
    if (fd_ >= 0)
        ::close(fd_);
    // Set even when the open fails, so path() still names the folder that was asked for while
    // is_open() is false.
    path_ = folder;
    fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd_ < 0) {
        set_error(error, "cannot open the folder " + folder.string() + ": " + reason(errno));
        return false;
    }
    return true;
}

output_file::~output_file() {
    discard();
}

// The reset to -1 makes a second call harmless: the number may belong to another descriptor by
// then.
void output_file::close_folder() {
    if (folder_fd_ >= 0)
        ::close(folder_fd_);
    folder_fd_ = -1;
}

bool output_file::open(const std::filesystem::path& destination, std::string* error) {
    discard();
    destination_ = destination;
    write_errno_ = 0;
    const std::string shown = destination.string();
    // A path ending in a slash, such as "shots/", has no file name and is refused here.
    if (destination.empty() || !destination.has_filename()) {
        set_error(error, "cannot create '" + shown + "': not a file name");
        return false;
    }
    // A link to a file: the file is replaced and the link stays.
    struct stat st {};
    // A rename over a link would replace the link itself, so the target's path is resolved first
    // and its folder becomes the one worked in.
    if (::lstat(destination.c_str(), &st) == 0 && S_ISLNK(st.st_mode)) {
        std::error_code ec;
        std::filesystem::path target = std::filesystem::canonical(destination, ec);
        if (!ec)
            destination_ = target;
    }
    std::filesystem::path folder = destination_.parent_path();
    folder_fd_ = ::open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder_fd_ < 0) {
        set_error(error, "cannot create " + shown + ": " + reason(errno));
        return false;
    }
    leaf_ = destination_.filename().string();
    return create(shown, error);
}

// Only place.folder and place.name decide where the file goes; place.file serves the messages and
// destination().
bool output_file::open(const output_place& place, std::string* error) {
    discard();
    destination_ = place.file;
    write_errno_ = 0;
    const std::string shown = place.file.string();
    if (place.folder == nullptr || !place.folder->is_open()) {
        set_error(error, "cannot create " + shown + ": its output folder could not be opened");
        return false;
    }
    if (place.name.empty() || !place.name.has_filename() || place.name.is_absolute()) {
        set_error(error, "cannot create '" + shown + "': not a file name");
        return false;
    }
    // A duplicate, because the walk below and close_folder() close this descriptor while the
    // output_folder keeps its own for later outputs.
    folder_fd_ = ::fcntl(place.folder->fd(), F_DUPFD_CLOEXEC, 0);
    if (folder_fd_ < 0) {
        set_error(error, "cannot create " + shown + ": " + reason(errno));
        return false;
    }
    // Folder by folder from the one opened before, never through a link.
    for (const std::filesystem::path& part : place.name.parent_path()) {
        // For "a/b/c.png" this opens a, then b relative to a, and leaves c.png as the leaf. Each
        // parent is closed once its child has been tried, so one descriptor is held between steps.
        int next =
            ::openat(folder_fd_, part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        // Saved at once, since fstatat and close may overwrite it before the message is built.
        int e = errno;
        struct stat st {};
        bool link = next < 0 &&
                    ::fstatat(folder_fd_, part.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 &&
                    S_ISLNK(st.st_mode);
        close_folder();
        folder_fd_ = next;
        if (next < 0) {
            set_error(error, "cannot create " + shown + ": " +
                                 (link ? part.string() + " is a symbolic link, which no output "
                                                         "follows inside its folder"
                                       : reason(e)));
            return false;
        }
    }
    leaf_ = place.name.filename().string();
    return create(shown, error);
}

// Expects folder_fd_ open and leaf_ set, with no stream or temporary file left over. Every failure
// goes through fail(), which gives the folder up; its reason text is built before the call, so
// closing cannot change the errno reported.
bool output_file::create(const std::string& shown, std::string* error) {
    auto fail = [&](const std::string& why) {
        close_folder();
        set_error(error, "cannot create " + shown + ": " + why);
        return false;
    };
    struct stat st {};
    if (::fstatat(folder_fd_, leaf_.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode))
            return fail(reason(EISDIR));
        if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode)) {
            // A device or a pipe: nothing to replace. No wait for a reader.
            int fd = ::openat(folder_fd_, leaf_.c_str(),
                              O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC | O_NOFOLLOW);
            // Non-blocking mode was wanted for the open alone; left on, a full pipe would fail a
            // write with EAGAIN instead of making it wait.
            if (fd >= 0)
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            if (fd >= 0 && (stream_ = stop_aware_stream(fd)) == nullptr)
                ::close(fd);
            if (stream_ == nullptr)
                return fail(reason(errno));
            // Nothing will be renamed, so the folder is no longer needed; temporary_ stays empty
            // and commit() merely flushes and closes.
            close_folder();
            return true;
        }
    } else if (errno != ENOENT) {
        // ENOENT just means a new file; any other error means the leaf could not be examined.
        return fail(reason(errno));
    }

    int fd = -1;
    // O_EXCL refuses a name already taken, perhaps by a file left from a crash, and the next
    // attempt draws a new serial. Any error but EEXIST would only repeat, so it ends the loop.
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary_ = temporary_name(leaf_);
        fd = ::openat(folder_fd_, temporary_.c_str(),
                      O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        int e = errno;
        temporary_.clear();
        // The file itself may be there (/proc/self/mem): its folder refuses the new one.
        return fail("no new file can be made in its folder to replace it (" + reason(e) + ")");
    }
    stream_ = stop_aware_stream(fd);
    if (stream_ == nullptr) {
        int e = errno;
        ::close(fd);
        ::unlinkat(folder_fd_, temporary_.c_str(), 0);
        temporary_.clear();
        return fail(reason(e));
    }
    return true;
}

bool output_file::write(const void* data, std::size_t size) {
    if (stream_ == nullptr || write_errno_ != 0)
        return false;
    // Cleared first so that a stale errno is not taken for this failure's cause; a failure that
    // sets none is recorded as EIO. Zero bytes count as written.
    errno = 0;
    if (size != 0 && std::fwrite(data, 1, size, stream_) != size) {
        write_errno_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool output_file::flush() {
    if (stream_ == nullptr || write_errno_ != 0)
        return false;
    errno = 0;
    if (std::fflush(stream_) != 0) {
        write_errno_ = errno != 0 ? errno : EIO;
        return false;
    }
    return true;
}

bool output_file::write(std::string_view bytes) {
    return write(bytes.data(), bytes.size());
}

// EINTR alone is an ordinary failure; it counts as a stop only while a stop signal is pending.
bool output_file::stopped() const {
    return write_errno_ == EINTR && pending_stop_signal() != 0;
}

bool output_file::commit(std::string* error) {
    const std::string shown = destination_.string();
    if (stream_ == nullptr) {
        set_error(error, "cannot write " + shown + ": the file was never created");
        return false;
    }
    // Buffered bytes may fail only at the flush or the close, so both come before the rename. Both
    // run even after an earlier error, which is kept as the one to report, and the stream is
    // closed either way.
    errno = 0;
    if (std::fflush(stream_) != 0 && write_errno_ == 0)
        write_errno_ = errno != 0 ? errno : EIO;
    errno = 0;
    if (std::fclose(stream_) != 0 && write_errno_ == 0)
        write_errno_ = errno != 0 ? errno : EIO;
    stream_ = nullptr;
    // Both names are relative to the same folder descriptor, so the rename stays within one folder
    // and replaces the destination in a single step.
    if (write_errno_ == 0 && !temporary_.empty() &&
        ::renameat(folder_fd_, temporary_.c_str(), folder_fd_, leaf_.c_str()) != 0)
        write_errno_ = errno != 0 ? errno : EIO;
    if (write_errno_ != 0) {
        if (!temporary_.empty())
            ::unlinkat(folder_fd_, temporary_.c_str(), 0);
        temporary_.clear();
        close_folder();
        set_error(error, "cannot write " + shown + ": " + reason(write_errno_));
        return false;
    }
    temporary_.clear();
    close_folder();
    return true;
}

// The temporary file is removed before the folder closes because unlinkat needs its descriptor.
// After a commit, or when nothing is open, this does nothing.
void output_file::discard() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporary_.empty()) {
        ::unlinkat(folder_fd_, temporary_.c_str(), 0);
        temporary_.clear();
    }
    close_folder();
}

bool write_output_file(const std::filesystem::path& destination, const void* data, std::size_t size,
                       std::string* error) {
    output_file f;
    if (!f.open(destination, error))
        return false;
    // The result can be ignored: a failure stays in write_errno_ and commit() reports it.
    f.write(data, size);
    return f.commit(error);
}

bool write_output_file(const output_place& place, const void* data, std::size_t size,
                       std::string* error) {
    output_file f;
    if (!f.open(place, error))
        return false;
    f.write(data, size);
    return f.commit(error);
}

}  // namespace host
