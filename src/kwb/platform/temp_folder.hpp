#pragma once

#include <string>
#include <string_view>

namespace kwb {

// Where this user's private folder is or would be, with a trailing "/": "vornsdk-<uid>" in $TMPDIR, or else in /tmp.
std::string PrivateFolderPath();

// True for a real folder, not a link, that belongs to this user and that nobody else may enter.
bool IsPrivateFolder(const std::string& path);

// Creates the folder when it is missing, and closes it to others when it is ours. Returns 0, or the errno value that
// says why it cannot be used: a link or somebody else's folder gives EACCES.
int MakePrivateFolder(const std::string& path);

// The default temporary folder: PrivateFolderPath(), made ready and kept private (below). Empty, with errno set, when
// it cannot be used.
std::string GetTempPathString();

// Once the operator or a cleaner has removed a private folder, anybody may make a folder of that name in the shared
// parent. So a folder named here is used only while it is still this user's own: the engine's file operations ask
// CheckPrivateFolders before they open, create or lock a file within it. The parent's sticky bit keeps others from
// replacing the folder once it is ours. For the whole process. Thread-safe.
void KeepPrivate(const std::string& folder);

struct FolderCheck {
    // 0 when no folder named to KeepPrivate holds the path, or when each that does is this user's own, a real folder
    // that nobody else may enter; one that is gone is made again first, for its owner alone. EACCES for one taken
    // over: then nothing of the path may be opened, made or read.
    int error = 0;
    // Whether the folder was found taken over now, after it was last found fit for use or first named.
    bool isNews = false;
};
FolderCheck CheckPrivateFolders(std::string_view path);

// An operator may clear out a temporary folder while engines run. A folder named here, which must exist, is made again
// with the mode it has now when RemakeIfGone finds it gone; its parent is not. For the whole process, as its engines
// share folders. Thread-safe.
void RemakeWhenGone(const std::string& folder);

// True when `folder` is one of those, was gone and has been made again. Otherwise errno is left as it was.
bool RemakeIfGone(const std::string& folder);

}  // namespace kwb
