// pcxshow --time on headers that the reader reads in its own way or refuses:
// the timing takes the reader's verdict and its reading of the header, so it
// neither copies past its buffers nor asks for more memory than the picture
// draws. Runs the real tool.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "tests/support/pcx_writer.h"

using testing_support::pcx_fields;
using testing_support::pcx_header;

namespace {

struct result {
    int exit_code = -1;
    std::string output;
};

result run_pcxshow(const std::string& arguments) {
    result r;
    const std::string command = std::string(TM_PCXSHOW) + " " + arguments + " 2>&1";
    std::FILE* p = popen(command.c_str(), "r");
    if (p == nullptr)
        return r;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, p)) > 0)
        r.output.append(buffer, n);
    const int status = pclose(p);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

// The values on the line that starts with `name`, -1 without such a line.
int values_on(const std::string& output, const std::string& name) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::string first;
        words >> first;
        if (first != name)
            continue;
        int n = 0;
        for (double v = 0; words >> v;)
            ++n;
        return n;
    }
    return -1;
}

}  // namespace

TEST(PcxshowTime, TakesTheReadersVerdictAndItsReadingOfTheHeader) {
    struct cas {
        const char* what;
        std::uint16_t xmin, ymin, xmax, ymax;
        std::uint8_t planes;
        const char* mode;
        int exit_code;
        const char* message;  // on the text screen; empty when timed
    };
    const cas cases[] = {
        {"well formed", 0, 0, 39, 9, 1, "320x200x8", 0, ""},
        {"Xmax before Xmin", 10, 0, 5, 2, 1, "320x200x8", 0, ""},
        {"Xmax before Xmin, 24 bits", 10, 0, 5, 2, 3, "320x200x24", 0, ""},
        {"Ymax before Ymin", 0, 9, 7, 2, 1, "320x200x8", 0, ""},
        {"Xmax and Ymax FFFFh: lines of 0 pixels", 0, 0, 0xFFFF, 0xFFFF, 1, "320x200x8", 0, ""},
        {"wider than the buffer", 0, 0, 29123, 0, 1, "320x200x8", 1, "Image trop large"},
        {"wider than the writer reads", 0, 0, 29121, 0, 1, "320x200x24", 1, "Image trop large"},
        {"24 bits, wider than the buffer", 0, 0, 9667, 0, 3, "320x200x24", 1, "Image trop large"},
    };
    testing_support::temp_folder folder;
    for (const cas& c : cases) {
        SCOPED_TRACE(c.what);
        pcx_fields f;
        f.xmin = c.xmin;
        f.ymin = c.ymin;
        f.xmax = c.xmax;
        f.ymax = c.ymax;
        f.planes = c.planes;
        std::vector<std::uint8_t> file = pcx_header(f);
        for (int k = 0; k < 40; ++k)
            file.insert(file.end(), {0xFF, 0x21});
        if (c.planes == 1) {
            file.push_back(0x0C);
            file.resize(file.size() + 768, 0x40);
        }
        const auto path = folder.path() / "image.pcx";
        testing_support::write_file(path, file);
        const result r = run_pcxshow(path.string() + " --mode " + c.mode + " --time 2");
        EXPECT_EQ(r.exit_code, c.exit_code) << r.output;
        if (c.exit_code == 0) {
            EXPECT_EQ(values_on(r.output, "memory_us"), 2) << r.output;
            EXPECT_EQ(values_on(r.output, "file_us"), 2) << r.output;
            EXPECT_EQ(values_on(r.output, "copy_us"), 2) << r.output;
        } else {
            EXPECT_NE(r.output.find(c.message), std::string::npos) << r.output;
            EXPECT_EQ(values_on(r.output, "memory_us"), -1) << r.output;
        }
    }
}
