/*
 * Splits a content into objects, searches each for the patterns of the definitions and reports
 * through raise_. An event carries only its code; what it is about lies in current_, where Get
 * looks it up. The details of a detection can therefore be had only from inside the callback: once
 * an object is done, current_ is cleared, the status reads clean and the detail queries give
 * nothing.
 */
#include "standins/av_library/scanner.hpp"

#include <nettle/md5.h>

#include <algorithm>
#include <stdexcept>

#include "src/av/library_interface.h"

namespace standin::av {
namespace {

constexpr std::string_view kMemberMark = "\n--member ";
constexpr uint32_t kSdkVersion = 0x05020010;
constexpr uint32_t kEngineVersion = 0xC8FF0400;
constexpr int32_t kStatusClean = 0;
constexpr int32_t kStatusFound = 6;

template <class Number>
std::string BytesOf(Number number) {
    return {reinterpret_cast<const char*>(&number), sizeof number};
}

std::string Md5(std::string_view content) {
    md5_ctx context;
    md5_init(&context);
    md5_update(&context, content.size(), reinterpret_cast<const uint8_t*>(content.data()));
    std::string digest(MD5_DIGEST_SIZE, '\0');
    md5_digest(&context, digest.size(), reinterpret_cast<uint8_t*>(digest.data()));
    return digest;
}

// Takes the text up to `mark` off the front, and the mark with it.
std::string_view TakeUpTo(std::string_view& text, std::string_view mark) {
    // Without a mark, find gives npos and the whole text is taken; the min then keeps the removal
    // within the text. From "ab\n--member x\nyz" this takes "ab" and removes 12 characters, which
    // leaves "x\nyz".
    const std::string_view taken = text.substr(0, text.find(mark));
    text.remove_prefix(std::min(text.size(), taken.size() + mark.size()));
    return taken;
}

}  // namespace

bool Scanner::Scan(const std::string& name, std::string_view content) {
    if (Plays("throw")) throw std::runtime_error("the scanner has broken down");
    ScanObject({.name = name, .content = TakeUpTo(content, kMemberMark)});
    // Each round starts at a member's name. With "x\nyz" left, the member "x" is scanned with the
    // content "yz", and the loop ends.
    while (!content.empty()) {
        const std::string member(TakeUpTo(content, "\n"));
        ScanObject({.name = member, .archiveName = name, .content = TakeUpTo(content, kMemberMark)});
    }
    // The failure shows only here, after the events of all objects have been raised.
    return !Plays("fail-scan");
}

void Scanner::ScanObject(Object object) {
    // The content is a view, so the caller's bytes must stay alive until the scan returns.
    current_ = std::move(object);
    raise_(VSE_EVENT_OTHER);
    for (const Threat& threat : definitions_.threats) {
        if (current_.content.find(threat.pattern) == std::string_view::npos) continue;
        // Stays set after the loop, so at the end of the object Get still describes the last
        // threat found.
        current_.threat = &threat;
        raise_(VSE_EVENT_DETECTION);
    }
    if (!Plays("no-end")) raise_(VSE_EVENT_END_OF_OBJECT);
    current_ = {};
}

std::optional<std::string> Scanner::Get(uint32_t code, uint32_t parameter) const {
    // The number in the fault must match the whole code, so the query for a text's size is refused
    // separately from the one for the text.
    if (Plays("fail-get " + std::to_string(code))) return std::nullopt;
    switch (code) {
        case VSE_GET_SDK_VERSION:
            return BytesOf(kSdkVersion);
        case VSE_GET_ENGINE_VERSION:
            return BytesOf(kEngineVersion);
        case VSE_GET_DEFINITION_VERSION:
            return Version(parameter) + '\0';
        case VSE_GET_DEFINITION_VERSION | VSE_GET_SIZE_OF:
            // One more for the NUL, so that a buffer of just this size passes the check in vseGet.
            return BytesOf<uint64_t>(Version(parameter).size() + 1);
        case VSE_GET_SCAN_STATUS:
            return BytesOf(current_.threat ? kStatusFound : kStatusClean);
        default:
            return current_.threat ? GetDetail(code, parameter) : std::nullopt;
    }
}

std::string Scanner::Version(uint32_t selector) const {
    std::string text = definitions_.version;
    if (selector == 0) return text;
    for (const auto& [option, value] : options_) {
        // Options come in the order of code, then parameter. Version 100 with the value 1 set for
        // code 5 and parameter 0 reads "100 5/0=1".
        text += ' ' + std::to_string(option.first) + '/' + std::to_string(option.second) + '=' + std::to_string(value);
    }
    return text;
}

std::optional<std::string> Scanner::GetDetail(uint32_t code, uint32_t parameter) const {
    if (code == VSE_GET_DIGEST && parameter == VSE_DIGEST_MD5) return Md5(current_.content);
    switch (code) {
        case VSE_GET_DETECTION_TYPE:
            // Get comes here only with a threat set, so the pointer needs no check.
            return BytesOf(current_.threat->type);
        case VSE_GET_DETECTION_ACCURACY:
            return BytesOf(current_.threat->accuracy);
        case VSE_GET_DETECTION_NAME:
            return current_.threat->name + '\0';
        case VSE_GET_ARCHIVE_NAME:
            return current_.archiveName + '\0';
        case VSE_GET_OBJECT_NAME:
            return current_.name + '\0';
        default:
            return std::nullopt;
    }
}

}  // namespace standin::av
