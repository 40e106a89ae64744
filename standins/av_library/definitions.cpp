/*
 * Turns a definition set on disk into threats and faults, and merges increments into the same
 * files. Loading and merging both start with ReadFile, which splits a file into its version and
 * the raw text after it. Loading parses that text with AddLine, while merging carries it over
 * unparsed, so a malformed increment shows only at the next load.
 */
#include "standins/av_library/definitions.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace standin::av {
namespace {

struct File {
    std::string version;
    std::string lines;
};

// Close-on-exec, as a library in a host that forks and runs programs must open its files.
std::string ReadWhole(const std::string& path) {
    std::string content;
    const int descriptor = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0) return content;
    char chunk[4096];
    for (ssize_t count; (count = read(descriptor, chunk, sizeof chunk)) > 0;) content.append(chunk, count);
    close(descriptor);
    return content;
}

std::optional<File> ReadFile(const std::string& path) {
    std::istringstream in(ReadWhole(path));
    std::string keyword;
    File file;
    // A path that cannot be opened reads as empty text and so fails here like a malformed file.
    if (!(in >> keyword >> file.version) || keyword != "version") return std::nullopt;
    std::getline(in >> std::ws, file.lines, '\0');
    return file;
}

bool AddLine(Definitions& definitions, const std::string& line) {
    if (line.starts_with('!')) {
        definitions.faults.insert(line.substr(1));
        return true;
    }
    std::istringstream in(line);
    Threat& threat = definitions.threats.emplace_back();
    in >> threat.name >> threat.type >> threat.accuracy >> std::ws;
    // One check covers the line: a type that is no number leaves the stream failed, and so does a
    // missing pattern, as in "Demo.Marker 1 1".
    return static_cast<bool>(std::getline(in, threat.pattern));
}

bool MergeFile(const std::string& path, const std::string& incrementPath) {
    const std::optional<File> file = ReadFile(path);
    const std::optional<File> increment = ReadFile(incrementPath);
    // Both files must be in memory by now, as opening the output below empties the first.
    if (!file || !increment) return false;
    // A last line without its end must not run into the first new one.
    const char* const separator = file->lines.empty() || file->lines.ends_with('\n') ? "" : "\n";
    std::ofstream out(path);
    out << "version " << increment->version << '\n' << file->lines << separator << increment->lines;
    // The fault counts only after the write, so the main file is already replaced when
    // MergeDefinitions stops before the secondary one.
    return out.flush() && increment->lines.find("!fail-merge") == std::string::npos;
}

}  // namespace

std::optional<Definitions> LoadDefinitions(const std::string& folder) {
    const std::optional<File> main = ReadFile(folder + kMainFile);
    const std::optional<File> secondary = ReadFile(folder + kSecondaryFile);
    if (!main || !secondary || main->version != secondary->version) return std::nullopt;

    Definitions definitions{.version = main->version};
    std::istringstream lines(main->lines + '\n' + secondary->lines);
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty() && !AddLine(definitions, line)) return std::nullopt;
    }
    return definitions;
}

bool MergeDefinitions(const std::string& folder, const std::string& mainIncrement,
                      const std::string& secondaryIncrement) {
    return MergeFile(folder + kMainFile, mainIncrement) && MergeFile(folder + kSecondaryFile, secondaryIncrement);
}

}  // namespace standin::av
