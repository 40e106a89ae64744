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
    entry_.reset();
    reader_.reset();
    return Attempt([&] { spool_.CreateUnnamedTemp(spoolNaming_); });
}

void KWBZipExtractor::Write(std::string_view bytes) {
    if (spool_.IsOpen() && !Attempt([&] { spool_.Write(bytes); })) spool_.Discard();
}

std::optional<std::string> KWBZipExtractor::FirstEntry() {
    entry_.reset();
    names_.clear();
    namesGiven_ = 0;
    // An archive with bytes missing could still look whole.
    if (!failed_) {
        Attempt([&] {
            spool_.Flush();
            names_ = reader_.emplace(spool_.Descriptor()).ListEntries();
        });
    }
    return NextEntry();
}

std::optional<std::string> KWBZipExtractor::NextEntry() {
    if (namesGiven_ == names_.size()) return std::nullopt;
    return std::move(names_[namesGiven_++]);
}

size_t KWBZipExtractor::ReadFirst(std::span<char> buffer) {
    entry_.reset();
    if (namesGiven_ > 0) Attempt([&] { entry_ = reader_->OpenContainedFile(namesGiven_ - 1); });
    return Read(buffer);
}

size_t KWBZipExtractor::Read(std::span<char> buffer) {
    size_t count = 0;
    if (entry_) Attempt([&] { count = entry_->Read(buffer); });
    return count;
}

}  // namespace kwb
