/*
 * Writes a data file from header fields and compressed tables, and views the tables of such a file
 * without copying them. A new file is written to a replacement, read back through the same check
 * that loading uses, and committed only if it passes. Reading moves one cursor through the bytes,
 * so the writer and the reader have to agree on the order of the tables, their widths and their
 * padding.
 */
#include "rules/scanner/data_file.hpp"

#include <stdexcept>

#include "kwb/base/little_endian.hpp"
#include "kwb/io/replacing_file.hpp"
#include "kwb/text/header_block.hpp"
#include "rules/scanner/compress.hpp"

namespace VORNSDK::rules::ragel {
namespace {

std::string RequiredField(std::string_view headerText, const char* name) {
    auto value = kwb::FindHeaderValue(headerText, name, kwb::BlockStart::AtFirstLine);
    if (!value) throw std::runtime_error(std::string("field not found: ") + name);
    return std::move(*value);
}

// Runs `step` and names its file error for the caller's trace line.
template <class Step>
auto OrFail(const std::string& message, Step step) {
    try {
        return step();
    } catch (const kwb::CFile::CException&) {
        // Only the file class's own exception is renamed; whatever else `step` throws passes
        // through as it is.
        throw std::runtime_error(message);
    }
}

void WriteRuleHeaders(kwb::CFile& file, const RuleHeaders& headers) {
    std::string block = "RuleDataID:" + headers.ruleDataId + "\r\nScanMode:" + headers.scanMode +
                        "\r\nRuleActions:" + headers.ruleActions + "\r\n";
    // Left out when empty, so that an instance loading the file finds no field and keeps its
    // default limit.
    if (!headers.maxScan.empty()) block += "MaxScan:" + headers.maxScan + "\r\n";
    block += "\r\n";
    // The blank line counts towards the size. A block of 101 bytes gets 3 more, so that the first
    // table's count starts at offset 104.
    block.append(PaddingAfter(block.size()), '\xFF');
    OrFail("error writing to file", [&] { file.Write(block); });
}

// The gzip functions read only from files.
void ExpandTables(const std::string& path, std::string_view body, kwb::CFile& out) {
    // Keeps the slash: "/a/b/x" gives "/a/b/". Without a slash, npos + 1 wraps to 0 and the
    // directory is empty.
    const kwb::TempNaming naming = {
        .directory = path.substr(0, path.rfind('/') + 1), .prefix = "drav_", .suffix = "tmp"};
    kwb::CFile compressed;
    OrFail("could not open temporary file", [&] { compressed.CreateUnnamedTemp(naming); });
    compressed.Write(body);
    // Expanding starts at the descriptor's present position, which after the write is the end of
    // the data.
    compressed.Rewind();
    CCompress(compressed.Descriptor()).DumpTables(out);
}

// Takes the tables off the file's bytes in place.
class TableReader {
public:
    explicit TableReader(std::string_view bytes) : rest_(bytes) {}

    bool AtEnd() const { return rest_.empty(); }

    // Skips by number alone; the values of the padding bytes are not checked.
    bool SkipPaddingAfter(size_t size) { return Take(PaddingAfter(size)).has_value(); }

    bool Read(NumberView& table) {
        const auto elements = TakeTable(sizeof(int32_t));
        // The view counts elements, not bytes: 12 bytes give 3 numbers. On failure `table` stays
        // as it was.
        if (elements) table = NumberView(elements->data(), elements->size() / sizeof(int32_t));
        return elements.has_value();
    }

    bool Read(std::span<const int8_t>& table) {
        const auto elements = TakeTable(1);
        if (elements) table = std::span(reinterpret_cast<const int8_t*>(elements->data()), elements->size());
        return elements.has_value();
    }

private:
    // The elements of the next table, which its count precedes.
    std::optional<std::string_view> TakeTable(size_t width) {
        const auto count = Take(sizeof(uint32_t));
        if (!count) return std::nullopt;
        // With a 64-bit size_t the product cannot wrap: a damaged count of 0xFFFFFFFF asks for
        // some 16 GB, which Take refuses.
        return Take(kwb::ReadLittleEndian<uint32_t>(*count, 0) * width);
    }

    std::optional<std::string_view> Take(size_t size) {
        // Tested before anything is cut off, so a file that ends early gives nothing and the
        // cursor stays put.
        if (rest_.size() < size) return std::nullopt;
        const std::string_view taken = rest_.substr(0, size);
        rest_.remove_prefix(size);
        return taken;
    }

    std::string_view rest_;
};

}  // namespace

RuleHeaders ReadRuleHeaders(std::string_view headerText) {
    RuleHeaders headers;
    headers.ruleDataId = RequiredField(headerText, "RuleDataID");
    headers.scanMode = RequiredField(headerText, "ScanMode");
    headers.ruleActions = RequiredField(headerText, "RuleActions");
    headers.maxScan = kwb::FindHeaderValue(headerText, "MaxScan", kwb::BlockStart::AtFirstLine).value_or("");
    return headers;
}

void WriteRuleDataFile(const std::string& path, const RuleHeaders& headers, std::string_view body) {
    auto replacement = OrFail("cannot open file: " + path, [&] { return kwb::CReplacingFile(path); });
    WriteRuleHeaders(replacement.File(), headers);
    ExpandTables(path, body, replacement.File());

    // A file that does not load never enters the index, so nothing would ever delete it. It is read back through the
    // descriptor that wrote it, since others can reach it by its name.
    replacement.File().Rewind();
    // Only whether there are tables matters here; the views themselves are dropped at once.
    if (!ViewTables(replacement.File().ReadAll())) throw std::runtime_error(kLoadingFailed + path);
    replacement.Commit();
}

std::optional<Tables> ViewTables(std::string_view file) {
    const auto headerSize = kwb::FindBlankLine(file);
    if (!headerSize) return std::nullopt;
    TableReader reader(file.substr(*headerSize));
    Tables tables;
    // The operands run from left to right and stop at the first failure, so each read starts where
    // the one before ended. The padding after the keys depends on their number and can be skipped
    // only once they are read. Bytes left over after the ninth table fail the whole file.
    const bool whole =
        reader.SkipPaddingAfter(*headerSize) && reader.Read(tables.actions) && reader.Read(tables.keyOffsets) &&
        reader.Read(tables.keys) && reader.SkipPaddingAfter(tables.keys.size()) && reader.Read(tables.singleLengths) &&
        reader.Read(tables.rangeLengths) && reader.Read(tables.indexOffsets) && reader.Read(tables.indices) &&
        reader.Read(tables.targets) && reader.Read(tables.transitionActions) && reader.AtEnd();
    // Tables of the right sizes can still point outside each other, and Machine::Run follows their
    // indices without checks of its own.
    if (!whole || !tables.IsConsistent()) return std::nullopt;
    return tables;
}

std::optional<Tables> ReadTables(std::string_view file, std::shared_ptr<const void> owner) {
    std::optional<Tables> tables = ViewTables(file);
    // The views already point into the file; the owner is attached only to keep those bytes alive
    // as long as the tables.
    if (tables) tables->file = std::move(owner);
    return tables;
}

}  // namespace VORNSDK::rules::ragel
