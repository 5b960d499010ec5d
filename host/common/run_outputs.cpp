// The checks made before a run on what it will write: see check_outputs.
#include <sys/stat.h>

#include <cstdio>
#include <filesystem>
#include <iterator>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "host/common/launch.h"
#include "host/common/names.h"
#include "host/common/quoted.h"
#include "host/common/script.h"

namespace host {

namespace {

// A file the run reads, and how a message names it.
struct run_input {
    std::filesystem::path file;
    std::string what;
};

// What `output` would overwrite among `inputs`, or nullptr. The same file is
// the same device and inode, whatever the name (./x, x, a link, a hard link).
// In the DOS folder, any case of Manette.pcx is the picture, whether it is
// there yet or not: DOS would find the file written there.
const run_input* overwritten_input(const std::filesystem::path& output,
                                   const std::vector<run_input>& inputs,
                                   const std::filesystem::path& dos_folder) {
    std::error_code ec;
    for (const run_input& in : inputs)
        if (std::filesystem::equivalent(output, in.file, ec) && !ec)
            return &in;
    std::filesystem::path parent = output.parent_path();
    if (parent.empty())
        parent = ".";
    if (is_picture_name(output) && std::filesystem::equivalent(parent, dos_folder, ec) && !ec)
        for (const run_input& in : inputs)
            if (is_picture_name(in.file))
                return &in;
    return nullptr;
}

// Whether two outputs, which need not exist yet, are the same file. A
// device (/dev/null) is no file of its own: any number of outputs may go there.
bool same_place(const std::filesystem::path& a, const std::filesystem::path& b) {
    struct stat sa {
    }, sb{};
    if (::stat(a.c_str(), &sa) == 0 && ::stat(b.c_str(), &sb) == 0)
        return sa.st_dev == sb.st_dev && sa.st_ino == sb.st_ino && !S_ISCHR(sa.st_mode);
    std::error_code ea, eb;
    std::filesystem::path ca = std::filesystem::weakly_canonical(a, ea);
    std::filesystem::path cb = std::filesystem::weakly_canonical(b, eb);
    return !ea && !eb && ca == cb;
}

// The first folder of `name` below `folder` that is a symbolic link, or an
// empty path: outputs inside the folder follow none (output_file.h).
std::filesystem::path link_on_the_way(const std::filesystem::path& folder,
                                      const std::filesystem::path& name) {
    std::filesystem::path at = folder;
    std::filesystem::path walked;
    for (const std::filesystem::path& part : name.parent_path()) {
        at /= part;
        walked /= part;
        std::error_code ec;
        if (std::filesystem::is_symlink(std::filesystem::symlink_status(at, ec)))
            return walked;
    }
    return {};
}

}  // namespace

int check_outputs(const launch_options& options, const script* played, std::FILE* err) {
    if (!options.output_folder.empty()) {
        std::error_code ec;
        if (!std::filesystem::is_directory(options.output_folder, ec)) {
            std::fprintf(err, "testmanette: --out: %s is not a folder\n",
                         host::quoted(options.output_folder.string(), quoted_path_length).c_str());
            return exit_usage;
        }
    }
    std::filesystem::path dos_folder = options.dos_directory.empty() ? "." : options.dos_directory;
    std::vector<run_input> inputs;
    if (!options.script.empty())
        inputs.push_back({options.script, "the script"});
    if (!options.virtual_joystick.empty())
        inputs.push_back({options.virtual_joystick, "the virtual joystick's script"});
    if (!options.virtual_joystick_b.empty())
        inputs.push_back({options.virtual_joystick_b, "the second virtual joystick's script"});
    if (!options.rom_font.empty())
        inputs.push_back({options.rom_font, "the ROM font"});
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(dos_folder, ec))
        if (is_picture_name(entry.path()))
            inputs.push_back({entry.path(), "the picture"});
    if (inputs.empty() || !is_picture_name(inputs.back().file))
        inputs.push_back({dos_folder / picture_file_name, "the picture"});  // not there yet

    auto refuse = [&](const std::string& who, const std::filesystem::path& output,
                      const run_input& in) {
        std::fprintf(err, "%s: %s is %s of this run (%s): it would be overwritten\n", who.c_str(),
                     host::quoted(output.string(), quoted_path_length).c_str(), in.what.c_str(),
                     host::quoted(in.file.string(), quoted_path_length).c_str());
        return exit_usage;
    };
    const std::pair<const std::filesystem::path*, const char*> named[] = {
        {&options.trace, "--trace"},
        {&options.record, "--record"},
        {&options.inspect_log, "--inspect-log"},
    };
    for (const auto& [file, option] : named)
        if (!file->empty())
            if (const run_input* in = overwritten_input(*file, inputs, dos_folder))
                return refuse(std::string("testmanette: ") + option, *file, *in);
    // Two outputs in one file: the one renamed last would replace the other.
    for (std::size_t i = 0; i < std::size(named); ++i)
        for (std::size_t j = i + 1; j < std::size(named); ++j)
            if (!named[i].first->empty() && !named[j].first->empty() &&
                same_place(*named[i].first, *named[j].first)) {
                std::fprintf(err, "testmanette: %s and %s name the same file %s\n", named[i].second,
                             named[j].second,
                             host::quoted(named[j].first->string(), quoted_path_length).c_str());
                return exit_usage;
            }
    if (played == nullptr)
        return 0;
    for (const script_lines* lines : {&played->timed, &played->at_end}) {
        for (std::size_t i = 0; i < lines->size(); ++i) {
            if (lines->command(i) != script_command::shot &&
                lines->command(i) != script_command::dump)
                continue;
            const script_event e = (*lines)[i];
            std::string who = shown_path(played->source) + ":" + std::to_string(e.line);
            if (const run_input* in = overwritten_input(e.file, inputs, dos_folder))
                return refuse(who, e.file, *in);
            for (const auto& [file, option] : named)
                if (!file->empty() && same_place(e.file, *file)) {
                    std::fprintf(err, "%s: %s is the file of %s: one would replace the other\n",
                                 who.c_str(),
                                 host::quoted(e.file.string(), quoted_path_length).c_str(), option);
                    return exit_usage;
                }
            if (std::filesystem::path link = link_on_the_way(played->output_folder, e.name);
                !link.empty()) {
                std::fprintf(err, "%s: %s goes through a link (%s) that an output never follows\n",
                             who.c_str(), host::quoted(e.file.string(), quoted_path_length).c_str(),
                             host::quoted(link.string(), quoted_path_length).c_str());
                return exit_usage;
            }
        }
    }
    return 0;
}

}  // namespace host
