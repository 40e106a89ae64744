#pragma once

#include <string>

namespace kwb {

// Where this user's private folder is or would be, with a trailing "/": "vornsdk-<uid>" in $TMPDIR, or else in /tmp.
std::string PrivateFolderPath();

// True for a real folder, not a link, that belongs to this user and that nobody else may enter.
bool IsPrivateFolder(const std::string& path);

// Creates the folder when it is missing, and closes it to others when it is ours. Returns 0, or the errno value that
// says why it cannot be used: a link or somebody else's folder gives EACCES.
int MakePrivateFolder(const std::string& path);

// The default temporary folder: PrivateFolderPath(), made ready. Empty, with errno set, when it cannot be used.
std::string GetTempPathString();

// An operator may clear out a temporary folder while engines run. A folder named here, which must exist, is made again
// with the mode it has now when RemakeIfGone finds it gone; its parent is not. For the whole process, as its engines
// share folders. Thread-safe.
void RemakeWhenGone(const std::string& folder);

// True when `folder` is one of those, was gone and has been made again. Otherwise errno is left as it was.
bool RemakeIfGone(const std::string& folder);

}  // namespace kwb
