#pragma once

#include <string>
#include <vector>

#include "standins/downloads/download_server.hpp"

// The publisher's side of the virus definitions, for the stand-in scanning library.
namespace standin {

// The paths of that library, and of a build of it that lacks vseExec.
std::string AVLibraryPath();
std::string IncompleteAVLibraryPath();

// An archive on the update server. Its size and digest in the index are the true ones unless given here.
struct AVArchive {
    std::string version;  // that a full archive holds, or that an incremental one applies to
    std::string bytes;
    std::string sha256{};
    std::string size{};
};

// `lines` go into the main file; see av_library/definitions.hpp.
AVArchive FullAVArchive(const std::string& version, const std::string& lines);

struct AVStep {
    std::string from;
    std::string to;
};
AVArchive IncrementalAVArchive(const AVStep& step, const std::string& addedLines);

class AVPublisher {
public:
    static constexpr char kHitFile[] = "/av/antivir-v2-hit.ini";
    static std::string IndexFile(const std::string& version) { return "/av/antivir-v2-z-" + version + ".ini"; }
    static std::string FullFile(const std::string& version) { return "/av/antivir-v2-z-" + version + ".zip"; }

    explicit AVPublisher(DownloadServer& server) : server_(server) {}

    // The configuration keys that lead to the library and to this server, without a closing ";".
    std::string Config() const;

    // Puts up the archives and their index, and last the hit file.
    void Publish(const AVArchive& full, const std::vector<AVArchive>& increments = {});

private:
    DownloadServer& server_;
};

}  // namespace standin
