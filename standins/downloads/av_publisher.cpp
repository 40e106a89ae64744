#include "standins/downloads/av_publisher.hpp"

#include <nettle/sha2.h>

#include "standins/av_library/definitions.hpp"
#include "standins/downloads/zip_builder.hpp"

namespace standin {
namespace {

std::string Sha256Upper(const std::string& bytes) {
    sha256_ctx context;
    sha256_init(&context);
    sha256_update(&context, bytes.size(), reinterpret_cast<const uint8_t*>(bytes.data()));
    uint8_t digest[SHA256_DIGEST_SIZE];
    sha256_digest(&context, sizeof digest, digest);

    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string text;
    for (const uint8_t byte : digest) text += {kDigits[byte / 16], kDigits[byte % 16]};
    return text;
}

std::string IndexSection(const std::string& name, const AVArchive& archive, const std::string& path) {
    return '[' + name + "]\n" +                                                                                 //
           name + ".name=" + path.substr(path.rfind('/') + 1) + '\n' +                                          //
           name + ".SHA256=" + (archive.sha256.empty() ? Sha256Upper(archive.bytes) : archive.sha256) + '\n' +  //
           name + ".size=" + (archive.size.empty() ? std::to_string(archive.bytes.size()) : archive.size) + '\n';
}

std::string VersionLine(const std::string& version) { return "version " + version + '\n'; }

}  // namespace

std::string AVLibraryPath() { return STANDIN_AV_LIBRARY; }
std::string IncompleteAVLibraryPath() { return STANDIN_AV_INCOMPLETE_LIBRARY; }

AVArchive FullAVArchive(const std::string& version, const std::string& lines) {
    const std::string head = VersionLine(version);
    return {version, MakeZip({{av::kMainFile, head + lines}, {av::kSecondaryFile, head}})};
}

AVArchive IncrementalAVArchive(const AVStep& step, const std::string& addedLines) {
    const std::string head = VersionLine(step.to);
    return {step.from, MakeZip({{"antiviri-v2.def", head + addedLines}, {"zqengconi-v2.def", head}})};
}

std::string AVPublisher::Config() const {
    return "AVLibPath=" + AVLibraryPath() + ";AV-UpdateURL=" + server_.Url("/av/");
}

void AVPublisher::Publish(const AVArchive& full, const std::vector<AVArchive>& increments) {
    std::string index;
    for (const AVArchive& increment : increments) {
        const std::string path = "/av/from-" + increment.version + "-to-" + full.version + ".zip";
        server_.Publish(path, increment.bytes);
        index += IndexSection("z." + increment.version, increment, path);
    }
    server_.Publish(FullFile(full.version), full.bytes);
    index += IndexSection("z.Current", full, FullFile(full.version)) + "z.Current.defId=" + full.version + '\n';
    server_.Publish(IndexFile(full.version), index);
    server_.Publish(kHitFile, "[Current]\ndefId=" + full.version + '\n');
}

}  // namespace standin
