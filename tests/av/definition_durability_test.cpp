/*
 * Records each fsync and rename that an installation makes, then checks their order for both
 * definition files. The replaced functions write to one shared list before they pass the call on,
 * and the test searches a copy of that list once the engine has started. A file has to be synced
 * under its temporary name before the rename, and its folder after it, or a power cut could leave
 * a name without its data or lose the name.
 */
#include <dlfcn.h>
#include <unistd.h>

#include <gmock/gmock.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <vector>

#include "av/av_engine.hpp"
#include "standins/downloads/av_publisher.hpp"
#include "tests/support/temp_folder.hpp"

// This program's own fsync and rename, which see every call of the engine's code linked into it and pass it on. They
// note "sync <path>" and "rename <from> <to>" in the order of the calls.
namespace {

std::mutex gEventsMutex;
std::vector<std::string> gEvents;

// Takes the lock because the list is shared by whichever threads happen to sync or rename.
void Note(std::string event) {
    const std::lock_guard lock(gEventsMutex);
    gEvents.push_back(std::move(event));
}

// Fsync is given only a descriptor, so its path is read from the link in /proc. The result of
// readlink has no terminating zero, hence the string is built with the returned size.
std::string PathOf(int descriptor) {
    char path[4096];
    const ssize_t size = readlink(("/proc/self/fd/" + std::to_string(descriptor)).c_str(), path, sizeof path);
    return size > 0 ? std::string(path, static_cast<size_t>(size)) : "?";
}

template <class Function>
Function* Next(const char* name) {
    // RTLD_NEXT skips this program's own definition. Calling fsync or rename by name from the
    // replacements would call themselves without end.
    return reinterpret_cast<Function*>(dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" int fsync(int descriptor) {
    static auto* const next = Next<int(int)>("fsync");
    Note("sync " + PathOf(descriptor));
    return next(descriptor);
}

extern "C" int rename(const char* from, const char* to) {
    static auto* const next = Next<int(const char*, const char*)>("rename");
    Note(std::string("rename ") + from + ' ' + to);
    return next(from, to);
}

namespace VORNSDK {
namespace {

std::vector<std::string> Events() {
    const std::lock_guard lock(gEventsMutex);
    return gEvents;
}

TEST(DefinitionInstallation, PutsTheFilesOnTheDiskBeforeTheirNamesAndTheNamesAfter) {
    const test::TempFolder folder;
    standin::DownloadServer server;
    standin::AVPublisher publisher{server};
    publisher.Publish(standin::FullAVArchive("100", "Alpha 24 1 <alpha>\n"));
    CStatsCollector stats;
    const CPtr<CSettings> settings =
        CSettings::Create(publisher.Config() + ";ServerAddress=center.invalid;TempDir=" + folder.Path());
    CAVEngine engine(folder.Path(), stats);
    ASSERT_EQ(engine.InitWithCurrentDefinitions(settings), std::nullopt);

    const std::vector<std::string> events = Events();
    // Drops the closing slash of the folder path, which the link in /proc does not have; otherwise
    // no sync event would match.
    const std::string folderPath = folder.Path().substr(0, folder.Path().size() - 1);
    for (const char* name : {"antivir-v2.def", "zqengcon-v2.def"}) {
        // The leading space makes the whole destination match, not just the end of a longer path.
        const std::string target = ' ' + folder.Path(name);
        const auto renamed = std::ranges::find_if(
            events, [&](const std::string& event) { return event.starts_with("rename ") && event.ends_with(target); });
        ASSERT_NE(renamed, events.end()) << name;
        // Cuts the source out of "rename <from> <to>": 7 is the length of "rename ", and target
        // already counts the space in between.
        const std::string from = renamed->substr(7, renamed->size() - 7 - target.size());
        // The search stops at the rename, so getting renamed back means that no sync of the source
        // came before it.
        EXPECT_NE(std::find(events.begin(), renamed, "sync " + from), renamed) << name << " was not synced";
        EXPECT_NE(std::find(renamed, events.end(), "sync " + folderPath), events.end())
            << "the folder was not synced after " << name;
    }
}

}  // namespace
}  // namespace VORNSDK
