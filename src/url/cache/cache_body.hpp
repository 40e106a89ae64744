#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "kwb/io/file.hpp"

struct z_stream_s;

// The body of a cache file: one gzip stream to the end of the file, whose header is masked so that the file is not
// taken for an archive. Failures of zlib are thrown as CWebSecCacheException, those of the file as its own exception.
namespace VORNSDK {

class CacheBodyWriter {
public:
    explicit CacheBodyWriter(kwb::CFile& file);
    ~CacheBodyWriter();

    // A family comes in pieces and is then flushed, so that a file cut short still yields the families before the cut.
    void Deflate(std::string_view piece);
    void EndFamily();
    void DeflateEnd();

private:
    void Compress(std::string_view text, int flush, const char* caller);

    kwb::CFile& file_;
    const std::unique_ptr<z_stream_s> stream_;
    std::string piece_;
};

enum class GzipHeader { Masked, Plain };

// Hands the text to `sink` in pieces. A stream that is damaged or does not reach its end is a failure.
void InflateCacheBody(kwb::CFile& file, GzipHeader header, const std::function<void(std::string_view)>& sink);

}  // namespace VORNSDK
