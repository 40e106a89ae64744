#include "center/background_thread.hpp"

#include <utility>

namespace VORNSDK {
namespace {

thread_local bool isBackgroundThread = false;

}  // namespace

BackgroundThreadFlag::BackgroundThreadFlag() : wasSet_(std::exchange(isBackgroundThread, true)) {}

BackgroundThreadFlag::~BackgroundThreadFlag() { isBackgroundThread = wasSet_; }

bool BackgroundThreadFlag::IsSet() { return isBackgroundThread; }

}  // namespace VORNSDK
