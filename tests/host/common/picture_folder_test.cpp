#include <gtest/gtest.h>

#include <fstream>

#include "host/common/launch.h"
#include "tests/support/pcx_writer.h"

namespace {

namespace fs = std::filesystem;

TEST(PictureFolder, BesideTheLauncherThenTheSharedFolderThenTheSourceTree) {
    const testing_support::temp_folder folder;
    const fs::path& root = folder.path();
    fs::path bin = root / "bin", share = root / "share" / "testmanette", src = root / "src";
    fs::create_directories(bin);
    fs::create_directories(share);
    fs::create_directories(src);

    EXPECT_EQ(host::picture_folder(bin, src), src);  // nowhere: the source tree
    std::ofstream(share / "MANETTE.PCX") << "x";     // DOS finds names in any case
    EXPECT_EQ(host::picture_folder(bin, src), share);
    std::ofstream(bin / "Manette.pcx") << "x";
    EXPECT_EQ(host::picture_folder(bin, src), bin);
    EXPECT_EQ(host::picture_folder("", src), src);  // the launcher's folder is unknown
}

}  // namespace
