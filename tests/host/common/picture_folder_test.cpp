#include <gtest/gtest.h>

#include <fstream>

#include "host/common/launch.h"
#include "tests/support/pcx_writer.h"

namespace {

namespace fs = std::filesystem;

TEST(PictureFolder, BesideTheLauncherThenTheSharedFolderElseNone) {
    const testing_support::temp_folder folder;
    const fs::path& root = folder.path();
    fs::path bin = root / "bin", share = root / "share" / "testmanette";
    fs::create_directories(bin);
    fs::create_directories(share);

    EXPECT_EQ(host::picture_folder(bin), fs::path());  // nowhere: the current folder
    std::ofstream(share / "MANETTE.PCX") << "x";       // DOS finds names in any case
    EXPECT_EQ(host::picture_folder(bin), share);
    std::ofstream(bin / "Manette.pcx") << "x";
    EXPECT_EQ(host::picture_folder(bin), bin);
    EXPECT_EQ(host::picture_folder(""), fs::path());  // the launcher's folder is unknown
}

}  // namespace
