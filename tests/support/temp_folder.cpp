#include "tests/support/temp_folder.hpp"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace test {

namespace fs = std::filesystem;

TempFolder::TempFolder() : path_(fs::temp_directory_path() / "vorn-XXXXXX") {
    if (!mkdtemp(path_.data())) throw std::runtime_error("cannot create " + path_);
    path_ += '/';
}

TempFolder::~TempFolder() {
    std::error_code ignored;
    fs::remove_all(path_, ignored);
}

std::string TempFolder::Write(std::string_view name, std::string_view content) const {
    const fs::path path = Path(name);
    fs::create_directories(path.parent_path());
    if (!(std::ofstream(path, std::ios::binary) << content << std::flush)) {
        throw std::runtime_error("cannot write " + path.string());
    }
    return path;
}

std::string TempFolder::Read(std::string_view name) const {
    std::string content(fs::file_size(Path(name)), '\0');
    std::ifstream(Path(name), std::ios::binary).read(content.data(), content.size());
    return content;
}

std::vector<std::string> TempFolder::Files() const {
    std::vector<std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(path_)) {
        if (!entry.is_directory()) files.push_back(entry.path().string().substr(path_.size()));
    }
    std::sort(files.begin(), files.end());
    return files;
}

}  // namespace test
