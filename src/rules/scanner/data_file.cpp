#include "rules/scanner/data_file.hpp"

#include <bit>
#include <cstring>
#include <stdexcept>

#include "kwb/io/replacing_file.hpp"
#include "kwb/text/header_block.hpp"
#include "rules/scanner/compress.hpp"

namespace VORNSDK::rules::ragel {
namespace {

std::string RequiredField(std::string_view headerText, const char* name) {
    auto value = kwb::FindHeaderValue(headerText, name);
    if (!value) throw std::runtime_error(std::string("field not found: ") + name);
    return std::move(*value);
}

// Runs `step` and names its file error for the caller's trace line.
template <class Step>
auto OrFail(const std::string& message, Step step) {
    try {
        return step();
    } catch (const kwb::CFile::CException&) {
        throw std::runtime_error(message);
    }
}

void WriteRuleHeaders(kwb::CFile& file, const RuleHeaders& headers) {
    std::string block = "RuleDataID:" + headers.ruleDataId + "\r\nScanMode:" + headers.scanMode +
                        "\r\nRuleActions:" + headers.ruleActions + "\r\n";
    if (!headers.maxScan.empty()) block += "MaxScan:" + headers.maxScan + "\r\n";
    block += "\r\n";
    block.append(PaddingAfter(block.size()), '\xFF');
    OrFail("error writing to file", [&] { file.Write(block); });
}

// The gzip functions read only from files.
void ExpandTables(const std::string& path, std::string_view body, kwb::CFile& out) {
    const kwb::TempNaming naming = {
        .directory = path.substr(0, path.rfind('/') + 1), .prefix = "drav_", .suffix = "tmp"};
    kwb::CFile compressed;
    const kwb::CFileRemover remover(
        OrFail("could not open temporary file", [&] { return compressed.CreateTemp(naming); }));
    compressed.Write(body);
    compressed.Close();
    CCompress(remover.Path()).DumpTables(out);
}

class TableReader {
public:
    explicit TableReader(std::string_view bytes) : rest_(bytes) {}

    bool AtEnd() const { return rest_.empty(); }

    bool SkipPaddingAfter(size_t size) {
        if (rest_.size() < PaddingAfter(size)) return false;
        rest_.remove_prefix(PaddingAfter(size));
        return true;
    }

    template <class Element>
    bool Read(std::vector<Element>& table) {
        uint32_t count = 0;
        if (!Copy(&count, sizeof count) || count > rest_.size() / sizeof(Element)) return false;
        table.resize(count);
        return count == 0 || Copy(table.data(), count * sizeof(Element));
    }

private:
    bool Copy(void* target, size_t size) {
        static_assert(std::endian::native == std::endian::little);
        if (rest_.size() < size) return false;
        std::memcpy(target, rest_.data(), size);
        rest_.remove_prefix(size);
        return true;
    }

    std::string_view rest_;
};

}  // namespace

RuleHeaders ReadRuleHeaders(std::string_view headerText) {
    RuleHeaders headers;
    headers.ruleDataId = RequiredField(headerText, "RuleDataID");
    headers.scanMode = RequiredField(headerText, "ScanMode");
    headers.ruleActions = RequiredField(headerText, "RuleActions");
    headers.maxScan = kwb::FindHeaderValue(headerText, "MaxScan").value_or("");
    return headers;
}

void WriteRuleDataFile(const std::string& path, const RuleHeaders& headers, std::string_view body) {
    auto replacement = OrFail("cannot open file: " + path, [&] { return kwb::CReplacingFile(path); });
    WriteRuleHeaders(replacement.File(), headers);
    ExpandTables(path, body, replacement.File());

    // A file that does not load never enters the index, so nothing would ever delete it.
    replacement.File().Flush();
    if (!ReadTables(kwb::ReadWholeFile(replacement.AsidePath()))) {
        throw std::runtime_error(kLoadingFailed + path);
    }
    replacement.Commit();
}

std::optional<Tables> ReadTables(std::string_view file) {
    const auto headerSize = kwb::FindBlankLine(file);
    if (!headerSize) return std::nullopt;
    TableReader reader(file.substr(*headerSize));
    Tables tables;
    const bool whole =
        reader.SkipPaddingAfter(*headerSize) && reader.Read(tables.actions) && reader.Read(tables.keyOffsets) &&
        reader.Read(tables.keys) && reader.SkipPaddingAfter(tables.keys.size()) && reader.Read(tables.singleLengths) &&
        reader.Read(tables.rangeLengths) && reader.Read(tables.indexOffsets) && reader.Read(tables.indices) &&
        reader.Read(tables.targets) && reader.Read(tables.transitionActions) && reader.AtEnd();
    if (!whole || !tables.IsConsistent()) return std::nullopt;
    return tables;
}

}  // namespace VORNSDK::rules::ragel
