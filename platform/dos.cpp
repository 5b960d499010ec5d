// The DOS services the tester calls: handle-based files (INT 21h 3Dh, 3Eh,
// 3Fh, 42h) on the host folder that plays drive C:'s current directory, the
// heap budget (the run time's heap over DOS memory), and the run time's
// "Runtime error" line.
//
// Names. DOS takes an ASCIIZ name: it stops at the first NUL, and the run
// time hands it at most 79 characters. "C:" may lead the name; any other
// drive letter is error 15. Backslash and slash both separate components, as
// DOS accepts either. The folder is both the root and the current directory
// of C:, so "\X" and "X" name the same file and ".." cannot climb above it
// (error 3). Each component matches a host entry without regard to case
// (ASCII letters), an exact match first. A missing folder is error 3, a
// missing last component error 2.
//
// Failures after the open never return: the run time's error line
// (platform/run_time.h) and its code.
//
// Codes: 100 a read that got fewer bytes than asked, 103 a file that is not
// open, 6 a handle DOS does not know, 5 a read on a file opened for writing,
// 150 + n for a device error n (EIO: 12, general failure, so 162).
#include "platform/dos.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/chaine_texte.h"
#include "platform/machine.h"
#include "platform/platform.h"
#include "platform/run_time.h"

namespace platform {

namespace {

constexpr std::size_t dos_name_limit = 79;

// DOS error codes of service 3Dh.
constexpr std::uint8_t dos_file_not_found = 2;
constexpr std::uint8_t dos_path_not_found = 3;
constexpr std::uint8_t dos_too_many_open_files = 4;
constexpr std::uint8_t dos_access_denied = 5;
constexpr std::uint8_t dos_invalid_handle = 6;
constexpr std::uint8_t dos_invalid_access_code = 12;
constexpr std::uint8_t dos_invalid_drive = 15;

// The critical-error numbers DOS hands INT 24h; the run time adds 150.
constexpr std::uint8_t device_write_protected = 0;
constexpr std::uint8_t device_not_ready = 2;
constexpr std::uint8_t device_seek_error = 6;
constexpr std::uint8_t device_write_fault = 10;
constexpr std::uint8_t device_read_fault = 11;
constexpr std::uint8_t device_general_failure = 12;

using run_time::check_site;

[[noreturn]] void runtime_error(std::uint8_t code, check_site where) {
    machine& m = current();
    if (std::FILE* out = m.config().standard_output) {
        const run_time::error_line line = run_time::format_error(code, where);
        std::fwrite(line.text, 1, line.length, out);
        std::fflush(out);
    }
    m.terminate(code);
}

char ascii_upper(char c) {
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

bool same_ignoring_case(const std::string& a, const std::string& b) {
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (ascii_upper(a[i]) != ascii_upper(b[i]))
            return false;
    return true;
}

// The entry of `folder` that `component` names: an exact match, else the
// first (in byte order, so the choice never depends on the listing order)
// that differs only in case. Empty when there is none.
std::filesystem::path match_entry(const std::filesystem::path& folder,
                                  const std::string& component) {
    std::error_code ec;
    std::filesystem::path exact = folder / component;
    if (std::filesystem::symlink_status(exact, ec).type() !=
            std::filesystem::file_type::not_found &&
        !ec)
        return exact;
    std::string best;
    bool found = false;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end;
         it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (same_ignoring_case(name, component) && (!found || name < best)) {
            best = name;
            found = true;
        }
    }
    return found ? folder / best : std::filesystem::path();
}

// Code page 437 bytes of a DOS name as the host's UTF-8.
std::string host_component(const std::string& cp437_bytes) {
    std::string out;
    for (char c : cp437_bytes) {
        if (static_cast<unsigned char>(c) < 0x80)
            out += c;
        else
            out += utf8_from_cp437(std::string_view(&c, 1));
    }
    return out;
}

dos_file& handle_entry(Fichier& fichier, check_site where) {
    if (!fichier.ouvert)
        runtime_error(run_time::file_not_open, where);
    dos_state& dos = current().dos();
    if (fichier.handle < dos_first_file_handle || fichier.handle >= dos_handle_count ||
        !dos.handles[fichier.handle].open)
        runtime_error(dos_invalid_handle, where);
    return dos.handles[fichier.handle];
}

// Files up to this size are read whole at the open.
constexpr off_t whole_read_limit = 64 << 20;

// The whole of a plain file of `size` bytes, in one read where the host
// allows; false (and nothing kept) when the host says anything else, so that
// the reads meet the same answer later, at their own check.
bool read_whole(int fd, off_t size, dos_file& f) {
    if (size < 0 || size > whole_read_limit)
        return false;
    const auto bytes = static_cast<std::size_t>(size);
    // Left uninitialised: the read fills it (the page's C++ library lacks
    // make_unique_for_overwrite, which says the same).
    std::unique_ptr<std::uint8_t[]> contents(new std::uint8_t[std::max<std::size_t>(bytes, 1)]);
    std::size_t got = 0;
    while (got < bytes) {
        ssize_t r = ::pread(fd, contents.get() + got, bytes - got, static_cast<off_t>(got));
        if (r < 0 && errno == EINTR)
            continue;
        if (r <= 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    // One more byte asked for tells that the file has not grown since fstat.
    std::uint8_t beyond = 0;
    ssize_t more = -1;
    do
        more = ::pread(fd, &beyond, 1, static_cast<off_t>(got));
    while (more < 0 && errno == EINTR);
    if (got != bytes || more != 0)
        return false;
    f.contents = std::move(contents);
    f.size = bytes;
    return true;
}

off_t seek_or_fail(const dos_file& f, off_t offset, int whence, check_site where) {
    off_t r = ::lseek(f.fd, offset, whence);
    if (r < 0)
        runtime_error(dos_io_error_from_errno(errno), where);
    return r;
}

}  // namespace

dos_state::~dos_state() {
    for (dos_file& f : handles)
        if (f.open && f.fd >= 0)
            ::close(f.fd);
}

std::uint8_t dos_open_error_from_errno(int e) {
    switch (e) {
        case ENOENT:
            return dos_file_not_found;
        case ENOTDIR:
        case ENAMETOOLONG:
        case ELOOP:
            return dos_path_not_found;
        case EMFILE:
        case ENFILE:
            return dos_too_many_open_files;
        case EACCES:
        case EPERM:
        case EISDIR:
        case EROFS:
        case ETXTBSY:
            return dos_access_denied;
        default:
            return dos_io_error_from_errno(e);
    }
}

std::uint8_t dos_io_error_from_errno(int e) {
    std::uint8_t device = device_general_failure;
    switch (e) {
        case EROFS:
            device = device_write_protected;
            break;
        case ENXIO:
        case ENODEV:
        case ENOMEDIUM:
            device = device_not_ready;
            break;
        case ESPIPE:
            device = device_seek_error;
            break;
        case ENOSPC:
        case EFBIG:
            device = device_write_fault;
            break;
        case EBADMSG:
            device = device_read_fault;
            break;
        default:
            device = device_general_failure;  // EIO and whatever the host has beyond DOS
            break;
    }
    return static_cast<std::uint8_t>(run_time::device_error_base + device);
}

std::uint8_t dos_resolve_name(const std::filesystem::path& directory, const std::string& dos_name,
                              std::filesystem::path& host_path) {
    std::string name = dos_name.substr(0, std::min(dos_name.find('\0'), dos_name.size()));
    if (name.size() > dos_name_limit)
        name.resize(dos_name_limit);
    if (name.size() >= 2 && name[1] == ':') {
        if (ascii_upper(name[0]) != 'C')
            return dos_invalid_drive;
        name.erase(0, 2);
    }
    if (name.empty())
        return dos_file_not_found;

    std::vector<std::string> components;
    std::string part;
    for (char c : name) {
        if (c == '\\' || c == '/') {
            components.push_back(part);
            part.clear();
        } else {
            part += c;
        }
    }
    components.push_back(part);
    if (components.back().empty())
        return dos_path_not_found;  // ends with a separator

    std::vector<std::filesystem::path> trail{directory};
    for (std::size_t i = 0; i < components.size(); ++i) {
        const std::string& c = components[i];
        bool last = i + 1 == components.size();
        if (c.empty() || c == ".") {
            if (last)
                return dos_file_not_found;
            continue;  // a leading separator: the root, which is this folder
        }
        if (c == "..") {
            if (trail.size() == 1 || last)
                return dos_path_not_found;
            trail.pop_back();
            continue;
        }
        std::filesystem::path entry = match_entry(trail.back(), host_component(c));
        if (entry.empty())
            return last ? dos_file_not_found : dos_path_not_found;
        std::error_code ec;
        if (!last && !std::filesystem::is_directory(entry, ec))
            return dos_path_not_found;
        trail.push_back(entry);
    }
    host_path = trail.back();
    return 0;
}

}  // namespace platform

using platform::current;
using platform::dos_file;
using platform::dos_state;

std::uint8_t DosOuvreFichier(Fichier& fichier, const Chaine& nom, std::uint8_t mode) {
    dos_state& dos = current().dos();
    dos.open_mode = mode;
    fichier.nom = nom;
    std::uint8_t access = mode & 0x07;
    if (access > 2)
        return platform::dos_invalid_access_code;

    std::filesystem::path path;
    if (std::uint8_t e = platform::dos_resolve_name(dos.directory, platform::octets(nom), path);
        e != 0)
        return e;

    std::size_t h = platform::dos_first_file_handle;
    while (h < platform::dos_handle_count && dos.handles[h].open)
        ++h;
    if (h == platform::dos_handle_count)
        return platform::dos_too_many_open_files;

    struct stat st {};
    if (::stat(path.c_str(), &st) != 0)
        return platform::dos_open_error_from_errno(errno);
    // Only a plain file opens: DOS opens no directory as a file, and what the
    // host has beyond (a pipe, a socket, a device) could block the open or
    // the reads for ever.
    if (!S_ISREG(st.st_mode))
        return platform::dos_access_denied;
    // The read-only attribute: a file nobody may write refuses a write or
    // read/write open, even when the host user could override it (root).
    if (access != 0 && (st.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0)
        return platform::dos_access_denied;

    // Without waiting, in case the name now stands for a pipe: what was
    // opened is looked at again before it is used.
    int flags = access == 0 ? O_RDONLY : access == 1 ? O_WRONLY : O_RDWR;
    int fd = ::open(path.c_str(), flags | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    if (fd < 0)
        return platform::dos_open_error_from_errno(errno);
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0) {
        ::close(fd);
        return platform::dos_access_denied;
    }

    dos_file& f = dos.handles[h];
    f.open = true;
    f.fd = fd;
    f.access = access;
    f.name = path.string();
    f.in_memory = access == 0 && platform::read_whole(fd, st.st_size, f);
    f.position = 0;
    fichier.handle = static_cast<std::uint16_t>(h);
    fichier.ouvert = true;
    return 0;
}

void DosLitFichier(Fichier& fichier, void* tampon, std::uint16_t nombre) {
    dos_file& f = platform::handle_entry(fichier, platform::run_time::site_read);
    if (f.access == 1)
        platform::runtime_error(platform::dos_access_denied, platform::run_time::site_read);
    auto* out = static_cast<std::uint8_t*>(tampon);
    if (f.in_memory) {
        const std::size_t lus =
            f.position < f.size ? std::min<std::size_t>(nombre, f.size - f.position) : 0;
        if (lus != 0)
            std::memcpy(out, f.contents.get() + f.position, lus);
        f.position += static_cast<std::uint32_t>(lus);
        if (lus < nombre)
            platform::runtime_error(platform::run_time::read_past_end,
                                    platform::run_time::site_read);
        return;
    }
    std::size_t lus = 0;
    while (lus < nombre) {
        ssize_t r = ::read(f.fd, out + lus, nombre - lus);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            platform::runtime_error(platform::dos_io_error_from_errno(errno),
                                    platform::run_time::site_read);
        }
        if (r == 0)
            break;  // end of file
        lus += static_cast<std::size_t>(r);
    }
    if (lus < nombre)
        platform::runtime_error(platform::run_time::read_past_end, platform::run_time::site_read);
}

void DosPlaceFichier(Fichier& fichier, std::uint32_t position) {
    dos_file& f = platform::handle_entry(fichier, platform::run_time::site_seek);
    // DOS moves the pointer anywhere, past the end too; the next read then gets nothing.
    if (f.in_memory) {
        f.position = position;
        return;
    }
    platform::seek_or_fail(f, static_cast<off_t>(position), SEEK_SET,
                           platform::run_time::site_seek);
}

std::uint32_t DosTailleFichier(Fichier& fichier) {
    dos_file& f = platform::handle_entry(fichier, platform::run_time::site_size);
    if (f.in_memory)
        return static_cast<std::uint32_t>(f.size);
    off_t here = platform::seek_or_fail(f, 0, SEEK_CUR, platform::run_time::site_size);
    off_t end = platform::seek_or_fail(f, 0, SEEK_END, platform::run_time::site_size);
    platform::seek_or_fail(f, here, SEEK_SET, platform::run_time::site_size);
    return static_cast<std::uint32_t>(end);
}

std::uint32_t DosPositionFichier(Fichier& fichier) {
    dos_file& f = platform::handle_entry(fichier, platform::run_time::site_position);
    if (f.in_memory)
        return f.position;
    return static_cast<std::uint32_t>(
        platform::seek_or_fail(f, 0, SEEK_CUR, platform::run_time::site_position));
}

void DosFermeFichier(Fichier& fichier) {
    dos_file& f = platform::handle_entry(fichier, platform::run_time::site_close);
    int r = ::close(f.fd);
    int e = errno;
    // The handle is free whatever close says, as DOS releases it.
    f = dos_file{};
    fichier.ouvert = false;
    if (r != 0 && e != EINTR)
        platform::runtime_error(platform::dos_io_error_from_errno(e),
                                platform::run_time::site_close);
}

std::uint32_t MemoireLibre() {
    const dos_state& dos = current().dos();
    if (dos.heap_used >= dos.heap_budget)
        return 0;
    return static_cast<std::uint32_t>(
        std::min<std::uint64_t>(dos.heap_budget - dos.heap_used, 0xFFFFFFFFu));
}

void* AlloueMemoire(std::uint32_t octets) {
    if (octets > MemoireLibre())
        platform::runtime_error(platform::run_time::heap_overflow,
                                platform::run_time::site_allocate);
    dos_state& dos = current().dos();
    // A block of 0 bytes still gets an address of its own.
    auto block = std::make_unique<std::uint8_t[]>(std::max<std::uint32_t>(octets, 1));
    void* address = block.get();
    dos.blocks.emplace(address, std::make_pair(std::move(block), octets));
    dos.heap_used += octets;
    return address;
}

void LibereMemoire(void* bloc, std::uint32_t octets) {
    dos_state& dos = current().dos();
    auto it = dos.blocks.find(bloc);
    if (it == dos.blocks.end())
        platform::runtime_error(platform::run_time::invalid_pointer, platform::run_time::site_free);
    // The heap gives back the block it handed out; a different size given
    // here would corrupt a real heap's free list, so the recorded one counts.
    (void)octets;
    dos.heap_used -= it->second.second;
    dos.blocks.erase(it);
}
