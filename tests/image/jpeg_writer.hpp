/*
 * Encodes a Picture as JPEG bytes in memory with libjpeg, at quality 100 and as a baseline or
 * progressive file.
 */
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// After <cstdio>, which it needs.
#include <jpeglib.h>

#include "tests/support/picture.hpp"

namespace test {

enum class Progressive : bool { No, Yes };

inline std::string EncodeJpeg(const Picture& picture, Progressive progressive = Progressive::No) {
    jpeg_error_mgr errors;
    jpeg_compress_struct jpeg{.err = jpeg_std_error(&errors)};
    jpeg_create_compress(&jpeg);
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&jpeg, &bytes, &size);
    jpeg.image_width = picture.width;
    jpeg.image_height = static_cast<JDIMENSION>(picture.rows.size());
    jpeg.input_components = 3;
    jpeg.in_color_space = JCS_RGB;
    jpeg_set_defaults(&jpeg);
    jpeg_set_quality(&jpeg, 100, TRUE);
    // jpeg_set_defaults samples luma 2 by 2 against the chroma; 1 by 1 keeps colour at full
    // resolution, and has to come after that call, which would reset it.
    jpeg.comp_info[0].h_samp_factor = jpeg.comp_info[0].v_samp_factor = 1;
    if (progressive == Progressive::Yes) jpeg_simple_progression(&jpeg);

    jpeg_start_compress(&jpeg, TRUE);
    for (size_t y = 0; y < picture.rows.size(); ++y) {
        std::string row = picture.RgbRow(y);
        auto* scanline = reinterpret_cast<JSAMPROW>(row.data());
        jpeg_write_scanlines(&jpeg, &scanline, 1);
    }
    jpeg_finish_compress(&jpeg);
    jpeg_destroy_compress(&jpeg);
    const std::string file(reinterpret_cast<char*>(bytes), size);
    // libjpeg allocated this with malloc and does not free it on destroy, so it is copied first
    // and freed here.
    std::free(bytes);
    return file;
}

}  // namespace test
