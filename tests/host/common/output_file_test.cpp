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

std::size_t entries(const fs::path& folder) {
    return static_cast<std::size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

TEST(OutputFile, NothingShowsBeforeTheCommitAndTheWholeFileAfter) {
    testing_support::temp_folder folder;
    fs::path target = folder / "out.txt";
    write_text(target, "old");
    ::chmod(target.c_str(), 0640);
    host::output_file f;
    std::string error;
    ASSERT_TRUE(f.open(target, &error)) << error;
    EXPECT_TRUE(f.write("new "));
    EXPECT_TRUE(f.write("bytes"));
    EXPECT_EQ(read_text(target), "old");
    EXPECT_EQ(entries(folder.path()), 2u);  // and the temporary file beside it
    ASSERT_TRUE(f.commit(&error)) << error;
    EXPECT_EQ(read_text(target), "new bytes");
    EXPECT_EQ(entries(folder.path()), 1u);
    EXPECT_EQ(fs::status(target).permissions(), fs::perms(0640)) << "the old file's permissions";
}

TEST(OutputFile, ADiscardedFileLeavesThePreviousOne) {
    testing_support::temp_folder folder;
    fs::path target = folder / "out.txt";
    write_text(target, "old");
    {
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
    fs::create_symlink("real.txt", folder / "link.txt");
    ASSERT_TRUE(host::write_output_file(folder / "link.txt", "new", 3, nullptr));
    EXPECT_TRUE(fs::is_symlink(folder / "link.txt"));
    EXPECT_EQ(read_text(folder / "real.txt"), "new");
}

TEST(OutputFile, DestinationsThatTakeNoFile) {
    testing_support::temp_folder folder;
    fs::create_directory(folder / "folder");
    ASSERT_EQ(::mkfifo((folder / "fifo").c_str(), 0644), 0);
    struct cas {
        fs::path path;
        const char* reason;
    };
    const cas cases[] = {
        {folder / "no" / "such.txt", "cannot create"},
        {folder / "folder", "Is a directory"},
        {folder.path() / "", "not a file name"},
        {folder / "fifo", "No such device or address"},  // no reader: refused, not waited on
        {"/dev/full", "No space left on device"},
    };
    for (const cas& c : cases) {
        SCOPED_TRACE(c.path.string());
        std::string error;
        EXPECT_FALSE(host::write_output_file(c.path, "bytes", 5, &error));
        EXPECT_NE(error.find(c.reason), std::string::npos) << error;
    }
    EXPECT_TRUE(fs::is_directory(folder / "folder"));
    EXPECT_EQ(fs::status(folder / "fifo").type(), fs::file_type::fifo);
    EXPECT_EQ(entries(folder.path()), 2u);
}

}  // namespace
