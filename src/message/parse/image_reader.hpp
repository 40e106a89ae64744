#pragma once

#include <optional>
#include <string_view>

#include "image/image_collector.hpp"
#include "kwb/mime/mime_entity.hpp"
#include "message/parse/file_name.hpp"

namespace VORNSDK {

class CMessageSignature;

// Picks out the image parts of one message in one pass. Those that get fingerprinted become records and values of the
// signature.
class ImageReader {
public:
    ImageReader(CMessageSignature& signature, PassMode pass, ImageSource source);

    ImageState State() const { return collector_.State(); }

    // For each entity; it drops an image that has not ended. False for what is no image part.
    bool Begin(const kwb::MimeEntity& entity, const std::optional<FileName>& file);

    // Decoded content is ignored while this is false.
    bool WantsData() const { return wantsData_; }
    void OnImageData(std::string_view bytes);

    // False when no image was being followed.
    bool End();

private:
    CMessageSignature& signature_;
    const ImageSource source_;
    ImageCollector collector_;
    bool following_ = false;
    bool wantsData_ = false;
};

}  // namespace VORNSDK
