#include <gmock/gmock.h>

#include <cstdlib>

#include "tests/support/temp_folder.hpp"

// Each test process has a system temporary folder of its own, and with it its own private folder and trace channels.
int main(int argc, char** argv) {
    const test::TempFolder systemFolder;
    setenv("TMPDIR", systemFolder.Path().c_str(), 1);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
