#include "kwb/archive/zip_extractor.hpp"

#include "kwb/base/exceptions.hpp"

namespace kwb {

template <class Step>
bool KWBZipExtractor::Attempt(Step step) {
    try {
        step();
        return true;
    } catch (const KWBExcep&) {
    } catch (const CFile::CException&) {
    }
    failed_ = true;
    return false;
}

bool KWBZipExtractor::Open() {
    data_.reset();
    current_.reset();
    reader_.reset();
    return Attempt([&] { spool_.CreateUnnamedTemp(spoolNaming_); });
}

void KWBZipExtractor::Write(std::string_view bytes) {
    if (spool_.IsOpen() && !Attempt([&] { spool_.Write(bytes); })) LoseSpool();
}

// A spool that lacks what was written (a full disk) holds a part of the archive at most, and the rest may be anything.
void KWBZipExtractor::LoseSpool() {
    spool_.Discard();
    spoolLost_ = true;
}

std::optional<std::string> KWBZipExtractor::FirstEntry() {
    data_.reset();
    current_.reset();
    // An archive with bytes missing could still look whole.
    if (!failed_ && !Attempt([&] { spool_.Flush(); })) LoseSpool();
    if (!failed_) Attempt([&] { reader_.emplace(spool_.Descriptor()); });
    return NextEntry();
}

std::optional<std::string> KWBZipExtractor::NextEntry() {
    data_.reset();
    current_.reset();
    if (reader_) Attempt([&] { current_ = reader_->NextEntry(); });
    if (!current_) return std::nullopt;
    return current_->name;
}

size_t KWBZipExtractor::ReadFirst(std::span<char> buffer) {
    data_.reset();
    // Behind an archive that spent its budget on a few entries may stand thousands more, each of which would fail.
    if (current_ && reader_->DataBudgetSpent()) {
        failed_ = true;
    } else if (current_) {
        Attempt([&] { data_.emplace(reader_->OpenEntry(*current_)); });
    }
    return Read(buffer);
}

size_t KWBZipExtractor::Read(std::span<char> buffer) {
    size_t count = 0;
    if (data_ && !Attempt([&] { count = data_->Read(buffer); })) data_.reset();
    return count;
}

bool KWBZipExtractor::LeftSomethingOut() {
    bool leftOut = spoolLost_;
    // A spool that cannot be read again may hold anything.
    if (reader_ && !Attempt([&] { leftOut = reader_->LeavesSomethingOut(); })) leftOut = true;
    return leftOut;
}

}  // namespace kwb
