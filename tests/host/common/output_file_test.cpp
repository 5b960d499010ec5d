/*
 * Runs host::output_file and host::write_output_file against real files in a temporary folder and
 * checks what is left on disk: contents, mode bits, links and the number of entries. New bytes go
 * to a temporary file beside the destination and take its place at the commit; without a commit
 * the old file stays. The count of entries shows that no temporary file is left over. A
 * destination given as a plain path may lead through a link, while one given as a
 * host::output_place inside an opened host::output_folder may not.
 */
#include "host/common/output_file.h"

#include <sys/stat.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "tests/support/files.h"
#include "tests/support/pcx_writer.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_text;
using testing_support::write_text;

// Counts the direct entries by walking from the first to the default-made iterator, which stands
// for the end. Names that begin with a dot count too, so a hidden temporary file would be noticed.
std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(OutputFile, NothingShowsBeforeTheCommitAndTheWholeFileAfter) {
    testing_support::temp_folder folder;
    fs::path target = folder / "out.txt";
    write_text(target, "old");
    host::output_file f;
    std::string error;
    ASSERT_TRUE(f.open(target, &error)) << error;
    EXPECT_TRUE(f.write("new "));
    EXPECT_TRUE(f.write("bytes"));
    // Read while f is still open: both writes have succeeded, yet a reader of the destination must
    // see the old text.
    EXPECT_EQ(read_text(target), "old");
    EXPECT_EQ(entries(folder.path()), 2u);  // and the temporary file beside it
    ASSERT_TRUE(f.commit(&error)) << error;
    EXPECT_EQ(read_text(target), "new bytes");
    EXPECT_EQ(entries(folder.path()), 1u);
}

// The file that is replaced hands on none of its mode bits, setuid and
// setgid least of all: the new one has 0666 less the umask.
TEST(OutputFile, ANewFileHasTheDefaultModeWhateverTheOldOneHad) {
    testing_support::temp_folder folder;
    // The umask belongs to the whole process, so it is set to a known value here and put back at
    // the end. With 022 the expected mode is 0666 less 022, which is 0644.
    const mode_t old_umask = ::umask(022);
    for (mode_t old_mode : {06755, 0600, 0640}) {
        // The trace shows the mode in decimal: 06755 appears as 3565 and 0600 as 384.
        SCOPED_TRACE(old_mode);
        fs::path target = folder / "out.bin";
        write_text(target, "old");
        // chmod is not subject to the umask, so the old file gets exactly these bits. It follows
        // the write because writing to a file can clear its setuid and setgid bits.
        ASSERT_EQ(::chmod(target.c_str(), old_mode), 0);
        ASSERT_TRUE(host::write_output_file(target, "new", 3, nullptr));
        struct stat st {};
        ASSERT_EQ(::stat(target.c_str(), &st), 0);
        // The mask keeps the permission bits with setuid, setgid and sticky, and drops the file
        // type that st_mode also holds.
        EXPECT_EQ(st.st_mode & 07777, 0644u);
    }
    ::umask(old_umask);
}

TEST(OutputFile, ADiscardedFileLeavesThePreviousOne) {
    testing_support::temp_folder folder;
    fs::path target = folder / "out.txt";
    write_text(target, "old");
    {
        // The inner block ends f's life before the checks, so they see what its destructor leaves
        // behind.
        host::output_file f;
        ASSERT_TRUE(f.open(target, nullptr));
        f.write("half");
    }  // never committed
    EXPECT_EQ(read_text(target), "old");
    EXPECT_EQ(entries(folder.path()), 1u);
}

TEST(OutputFile, ALinkIsFollowedAndStaysALink) {
    testing_support::temp_folder folder;
    write_text(folder / "real.txt", "old");
    // The link holds a relative name, which is resolved from the link's own folder and not from
    // the current one.
    fs::create_symlink("real.txt", folder / "link.txt");
    ASSERT_TRUE(host::write_output_file(folder / "link.txt", "new", 3, nullptr));
    EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
    EXPECT_EQ(read_text(folder / "real.txt"), "new");
}

// The temporary name fits in the folder whatever the destination's length.
TEST(OutputFile, ANameAtTheLengthLimitIsWritten) {
    testing_support::temp_folder folder;
    // 255 bytes is the usual limit for one name. A temporary name made by adding to the
    // destination's would already be too long near it, so these lengths show that it is not built
    // that way.
    for (std::size_t length : {241u, 250u, 255u}) {
        SCOPED_TRACE(length);
        fs::path target = folder / std::string(length, 'a');
        std::string error;
        ASSERT_TRUE(host::write_output_file(target, "bytes", 5, &error)) << error;
        EXPECT_EQ(read_text(target), "bytes");
        fs::remove(target);
    }
}

// Inside an output folder no link is followed: one in the way of a folder
// refuses the output, one in place of the file is replaced, not written through.
TEST(OutputFile, InsideAnOutputFolderNoLinkIsFollowed) {
    testing_support::temp_folder folder;
    fs::create_directories(folder / "out" / "sub");
    fs::create_directories(folder / "outside");
    write_text(folder / "outside" / "target.bin", "outside");
    fs::create_directory_symlink(folder / "outside", folder / "out" / "away");
    fs::create_symlink(folder / "outside" / "target.bin", folder / "out" / "link.bin");
    host::output_folder out;
    ASSERT_TRUE(out.open(folder / "out", nullptr));
    // Each place points to out, so that folder object must outlive the writes. The name is
    // relative to the folder and the last member is the same place as a full path.
    auto place = [&](const char* name) {
        return host::output_place{&out, name, folder / "out" / name};
    };
    std::string error;
    EXPECT_TRUE(host::write_output_file(place("sub/ok.bin"), "in", 2, &error)) << error;
    EXPECT_EQ(read_text(folder / "out" / "sub" / "ok.bin"), "in");
    EXPECT_FALSE(host::write_output_file(place("away/x.bin"), "no", 2, &error));
    EXPECT_NE(error.find("away is a symbolic link"), std::string::npos) << error;
    EXPECT_TRUE(host::write_output_file(place("link.bin"), "new", 3, &error)) << error;
    EXPECT_FALSE(fs::is_symlink(folder / "out" / "link.bin"));
    EXPECT_EQ(read_text(folder / "out" / "link.bin"), "new");
    EXPECT_EQ(read_text(folder / "outside" / "target.bin"), "outside");
    // Still only target.bin: the refused away/x.bin left nothing behind, not even a temporary
    // file.
    EXPECT_EQ(entries(folder / "outside"), 1u);
    // The folder opened before stays the one written to, whatever its name leads to now.
    fs::rename(folder / "out", folder / "moved");
    fs::create_directory_symlink(folder / "outside", folder / "out");
    // The full path in this place now leads through a link to "outside", while out still holds the
    // folder that was renamed. The file landing in "moved" proves that the open folder decides,
    // not the path.
    EXPECT_TRUE(host::write_output_file(place("late.bin"), "late", 4, &error)) << error;
    EXPECT_TRUE(fs::exists(folder / "moved" / "late.bin"));
    EXPECT_EQ(entries(folder / "outside"), 1u);
}

TEST(OutputFile, DestinationsThatTakeNoFile) {
    testing_support::temp_folder folder;
    fs::create_directory(folder / "folder");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    struct cas {
        fs::path path;
        const char* reason;
    };
    // Each row fails for its own reason. Joining a path with "" leaves a closing separator and so
    // no file name. /dev/full can be opened but reports a full disk on writing, so it covers a
    // failure after the opening.
    const cas cases[] = {
        {folder / "no" / "such.txt", "cannot create"},
        {folder / "folder", "Is a directory"},
        {folder.path() / "", "not a file name"},
        {folder / "fifo", "No such device or address"},  // no reader: refused, not waited on
        {"/dev/full", "No space left on device"},
        // A file that is there in a folder that takes no new one.
        {"/proc/self/mem", "no new file can be made in its folder"},
    };
    for (const cas& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string error;
        EXPECT_FALSE(host::write_output_file(c.path, "bytes", 5, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_directory(folder / "folder"));
    EXPECT_EQ(fs::status(folder / "fifo").type(), fs::file_type::fifo);
    // The folder and the fifo made above are all that is left, so none of the refused writes has
    // put a file here.
    EXPECT_EQ(entries(folder.path()), 2u);
}

}  // namespace
