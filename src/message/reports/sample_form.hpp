#pragma once

#include <string>
#include <string_view>

namespace VORNSDK {

class IStream;
struct CSenderID;

// A multipart/form-data body.
struct SampleForm {
    std::string boundary;
    std::string body;
};

// One file: header lines about the sender, and then the first 60 KiB or so of the message. Neither can end the part or
// add lines to that header, whatever they hold.
SampleForm BuildSampleForm(std::string_view refId, const CSenderID& sender, IStream& message);

}  // namespace VORNSDK
