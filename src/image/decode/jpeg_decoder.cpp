#include <cstdio>
#include <utility>
#include <vector>

// jpeglib.h needs <cstdio> before it, and jerror.h needs jpeglib.h.
#include <jpeglib.h>
//
#include <jerror.h>

#include "image/decode/format_decoders.hpp"
#include "image/decode/jump_guard.hpp"

namespace ImageLib {

namespace {

// A progressive image is buffered whole, and each of its scans, however short, walks the whole buffer. Encoders write
// about ten.
constexpr long kMaxMemory = 64 * 1024 * 1024;
constexpr int kMaxScans = 100;
// Summed over the scans: eight walks of the largest buffer, where encoders take six.
constexpr uint64_t kMaxBlocks = 1 << 22;
// Arithmetic coding can spend microseconds on a block and next to no bytes. Mail readers do not show such files.
constexpr uint64_t kMaxArithmeticBlocks = 1 << 17;

[[noreturn]] void JumpBack(j_common_ptr jpeg) { std::longjmp(*static_cast<std::jmp_buf*>(jpeg->client_data), 1); }

// Ends the decoding at the start of a scan that would cost too much.
class ScanBudget : public jpeg_progress_mgr {
public:
    ScanBudget() : jpeg_progress_mgr{.progress_monitor = OnProgress} {}

private:
    static void OnProgress(j_common_ptr jpeg) {
        if (!static_cast<ScanBudget*>(jpeg->progress)->Admits(*reinterpret_cast<j_decompress_ptr>(jpeg)))
            JumpBack(jpeg);
    }

    bool Admits(const jpeg_decompress_struct& jpeg) {
        if (std::exchange(scan_, jpeg.input_scan_number) == jpeg.input_scan_number) return true;
        // The one scan of an ordinary photograph may be larger, and is read only as far as its rows are wanted.
        if (scan_ == 1 && !jpeg.arith_code) return true;
        blocks_ += uint64_t{jpeg.MCUs_per_row} * jpeg.MCU_rows_in_scan * jpeg.blocks_in_MCU;
        return scan_ <= kMaxScans && blocks_ <= (jpeg.arith_code ? kMaxArithmeticBlocks : kMaxBlocks);
    }

    int scan_ = 0;
    uint64_t blocks_ = 0;
};

// The library's own memory source would make up an end marker, and so hide that the file is cut.
boolean RefuseRefill(j_decompress_ptr jpeg) {
    ERREXIT(jpeg, JERR_INPUT_EMPTY);
    return FALSE;
}

void SkipInput(j_decompress_ptr jpeg, long count) {
    jpeg_source_mgr& source = *jpeg->src;
    if (count <= 0 || static_cast<size_t>(count) >= source.bytes_in_buffer) return;
    source.next_input_byte += count;
    source.bytes_in_buffer -= static_cast<size_t>(count);
}

jpeg_source_mgr SourceOver(std::string_view data) {
    return {
        .next_input_byte = reinterpret_cast<const JOCTET*>(data.data()),
        .bytes_in_buffer = data.size(),
        .init_source = [](j_decompress_ptr) {},
        .fill_input_buffer = RefuseRefill,
        .skip_input_data = SkipInput,
        .resync_to_restart = jpeg_resync_to_restart,
        .term_source = [](j_decompress_ptr) {},
    };
}

class JpegImageDecoder final : public ImageDecoder {
public:
    JpegImageDecoder() {
        jpeg_.err = jpeg_std_error(&errors_);
        jpeg_.client_data = &onError_;
        errors_.error_exit = JumpBack;
        errors_.output_message = [](j_common_ptr) {};
    }

    ~JpegImageDecoder() override { jpeg_destroy_decompress(&jpeg_); }

    Result Open(std::string_view data) override {
        source_ = SourceOver(data);
        if (!RunGuarded(onError_, [this] { ReadHeader(); })) return Result::Error;
        size_ = {jpeg_.image_width, jpeg_.image_height};
        return Result::Ok;
    }

private:
    void ReadHeader() {
        jpeg_create_decompress(&jpeg_);
        jpeg_.mem->max_memory_to_use = kMaxMemory;
        jpeg_.progress = &budget_;
        jpeg_.src = &source_;
        jpeg_read_header(&jpeg_, TRUE);
    }

    Result PushImages(DecodedImageHandler& handler) override {
        if (!handler.OnImageBegin(ImageFormat::Jpeg, size_)) return Result::Ok;
        jpeg_.out_color_space = JCS_RGB;
        if (!RunGuarded(onError_, [this] { jpeg_start_decompress(&jpeg_); })) {
            handler.OnImageEnd(Result::Error);
            return Result::Error;
        }
        pixels_.resize(jpeg_.output_width * kBytesPerPixel);
        return PushRows(handler);
    }

    Result ReadRow(Row& row) override {
        if (jpeg_.output_scanline >= jpeg_.output_height) return Result::EndOfRows;
        row = {jpeg_.output_scanline, pixels_};
        JSAMPROW scanline = pixels_.data();
        return RunGuarded(onError_, [&] { jpeg_read_scanlines(&jpeg_, &scanline, 1); }) ? Result::Ok : Result::Error;
    }

    jpeg_decompress_struct jpeg_{};
    jpeg_error_mgr errors_{};
    jpeg_source_mgr source_{};
    ScanBudget budget_;
    std::jmp_buf onError_;
    std::vector<uint8_t> pixels_;
};

}  // namespace

std::unique_ptr<ImageDecoder> CreateJpegDecoder() { return std::make_unique<JpegImageDecoder>(); }

}  // namespace ImageLib
