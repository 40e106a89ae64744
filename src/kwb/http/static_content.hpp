#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "kwb/http/http_url.hpp"
#include "kwb/io/big_buffer.hpp"

namespace kwb::http {

struct StaticContentOptions {
    std::vector<std::string> sources{};  // Equivalent URLs, in the order in which they are tried.
    TempNaming spill{};                  // For the file that takes data beyond `memoryLimit`.
    size_t memoryLimit = 2048;
    bool compressed = false;     // The item arrives as gzip.
    std::string lastModified{};  // Of the copy that the caller already has, if any.
};

// One item of static data. Before a download its data is the body of the request; after a successful one it
// is what arrived.
class KWBStaticContent {
public:
    // A source loses its query and fragment. One that is no URL is traced and left out.
    explicit KWBStaticContent(StaticContentOptions options);

    const std::vector<CHttpUrl>& Sources() const { return sources_; }

    // These three throw KWBAppExcep when the spill file fails.
    std::string_view GetData() { return data_->GetData(); }
    void Append(std::string_view bytes) { data_->Write(bytes); }

    // Makes a received body the data. False, with the data as it was, when it does not inflate, or inflates to more
    // than a response may hold.
    bool Store(std::string_view body);

    const std::string& GetLastModified() const { return options_.lastModified; }
    void SetLastModified(std::string text) { options_.lastModified = std::move(text); }

private:
    std::unique_ptr<KWBBigBuffer> NewBuffer() const;

    StaticContentOptions options_;
    std::vector<CHttpUrl> sources_;
    std::unique_ptr<KWBBigBuffer> data_;
};

}  // namespace kwb::http
