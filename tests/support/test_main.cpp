#include <gmock/gmock.h>

#include <cstdlib>

#include "tests/support/temp_folder.hpp"

// The stand-in servers run on cpp-httplib, which is built without ThreadSanitizer: the sanitizer misses its
// synchronisation, such as the check of a static that another thread has initialised, and reports races in it. The same
// holds for the C library's lock around the time zone, which libzip takes while threads open archives at once.
// SocketInode looks at descriptor numbers that libcurl may have closed without telling, which another thread may have
// opened again for a file of its own: it only reads their status, and the inode tells such a file from the socket.
extern "C" __attribute__((visibility("default"))) const char* __tsan_default_suppressions() {
    return "race:libcpp-httplib.so\nrace:tzset_internal\nrace:SocketInode\n";
}

// Each test process has a system temporary folder of its own, and with it its own private folder and trace channels.
int main(int argc, char** argv) {
    const test::TempFolder systemFolder;
    setenv("TMPDIR", systemFolder.Path().c_str(), 1);
    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
