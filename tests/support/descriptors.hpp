#pragma once

namespace test {

// The inotify instances that this process holds, counted from its open descriptors.
int InotifyInstances();

}  // namespace test
