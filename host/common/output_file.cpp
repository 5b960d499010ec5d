#include "host/common/output_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace host {

namespace {

std::atomic<unsigned> temporary_serial{0};

void set_error(std::string* error, const std::string& text) {
    if (error != nullptr)
        *error = text;
}

std::string reason(int e) {
    return std::strerror(e != 0 ? e : EIO);
}

// A name of its own in the destination's folder, hidden from a plain listing.
std::filesystem::path temporary_name(const std::filesystem::path& destination) {
    std::filesystem::path folder = destination.parent_path();
    // Appended piece by piece: GCC 12 sees a false overlap in "." + std::string&&.
    std::string name = ".";
    name += destination.filename().string();
    name += '.';
    name += std::to_string(::getpid());
    name += '.';
    name += std::to_string(temporary_serial++);
    name += ".tmp";
    return folder.empty() ? std::filesystem::path(name) : folder / name;
}

}  // namespace

output_file::~output_file() {
    discard();
}

bool output_file::open(const std::filesystem::path& destination, std::string* error) {
    discard();
    destination_ = destination;
    write_errno_ = 0;
    const std::string shown = destination.string();
    if (destination.empty() || !destination.has_filename()) {
        set_error(error, "cannot create '" + shown + "': not a file name");
        return false;
    }

    struct stat st {};
    mode_t mode = 0666;
    bool keep_mode = false;
    if (::stat(destination.c_str(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) {
            set_error(error, "cannot create " + shown + ": " + reason(EISDIR));
            return false;
        }
        if (!S_ISREG(st.st_mode)) {
            // A device or a pipe: nothing to replace. No wait for a reader.
            int fd = ::open(destination.c_str(), O_WRONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
            if (fd >= 0)
                ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
            if (fd < 0 || (stream_ = ::fdopen(fd, "wb")) == nullptr) {
                int e = errno;
                if (fd >= 0)
                    ::close(fd);
                set_error(error, "cannot create " + shown + ": " + reason(e));
                return false;
            }
            return true;
        }
        // A link to a file: the file is replaced and the link stays.
        std::error_code ec;
        std::filesystem::path target = std::filesystem::canonical(destination, ec);
        if (!ec)
            destination_ = target;
        mode = st.st_mode & 07777;
        keep_mode = true;
    } else if (errno != ENOENT) {
        set_error(error, "cannot create " + shown + ": " + reason(errno));
        return false;
    }

    int fd = -1;
    for (int attempt = 0; attempt < 100 && fd < 0; ++attempt) {
        temporary_ = temporary_name(destination_);
        fd = ::open(temporary_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0) {
        int e = errno;
        temporary_.clear();
        set_error(error, "cannot create " + shown + ": " + reason(e));
        return false;
    }
    if (keep_mode)
        (void)::fchmod(fd, mode);  // best effort: the old file's permissions
    stream_ = ::fdopen(fd, "wb");
    if (stream_ == nullptr) {
        int e = errno;
        ::close(fd);
        ::unlink(temporary_.c_str());
        temporary_.clear();
        set_error(error, "cannot create " + shown + ": " + reason(e));
        return false;
    }
    return true;
}

bool output_file::write(const void* data, std::size_t size) {
    if (stream_ == nullptr || write_errno_ != 0)
        return false;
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

bool output_file::commit(std::string* error) {
    const std::string shown = destination_.string();
    if (stream_ == nullptr) {
        set_error(error, "cannot write " + shown + ": the file was never created");
        return false;
    }
    errno = 0;
    if (std::fflush(stream_) != 0 && write_errno_ == 0)
        write_errno_ = errno != 0 ? errno : EIO;
    errno = 0;
    if (std::fclose(stream_) != 0 && write_errno_ == 0)
        write_errno_ = errno != 0 ? errno : EIO;
    stream_ = nullptr;
    if (write_errno_ == 0 && !temporary_.empty() &&
        ::rename(temporary_.c_str(), destination_.c_str()) != 0)
        write_errno_ = errno != 0 ? errno : EIO;
    if (write_errno_ != 0) {
        if (!temporary_.empty())
            ::unlink(temporary_.c_str());
        temporary_.clear();
        set_error(error, "cannot write " + shown + ": " + reason(write_errno_));
        return false;
    }
    temporary_.clear();
    return true;
}

void output_file::discard() {
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!temporary_.empty()) {
        ::unlink(temporary_.c_str());
        temporary_.clear();
    }
}

bool write_output_file(const std::filesystem::path& destination, const void* data, std::size_t size,
                       std::string* error) {
    output_file f;
    if (!f.open(destination, error))
        return false;
    f.write(data, size);
    return f.commit(error);
}

}  // namespace host
