/*
 * Decodes PNG files into packed 8-bit RGB and writes such pixels back, through libpng's simplified
 * API. Reading, writing and At share one layout: three bytes a pixel, with no padding between
 * rows.
 */
#include "support/picture.h"

#include <png.h>

#include <cstdio>

uint32_t Picture::At(int x, int y) const {
    if (x < 0 || y < 0 || x >= width || y >= height) return 0;
    // For (10, 2) in a picture 240 wide this is (2 * 240 + 10) * 3 = 1470.
    size_t at = (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
    return (uint32_t(rgb[at]) << 16) | (uint32_t(rgb[at + 1]) << 8) | rgb[at + 2];
}

bool ReadPicture(const std::string& path, Picture& picture) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    image.format = PNG_FORMAT_RGB;
    picture.width = static_cast<int>(image.width);
    picture.height = static_cast<int>(image.height);
    picture.rgb.assign(PNG_IMAGE_SIZE(image), 0);
    if (!png_image_finish_read(&image, nullptr, picture.rgb.data(), 0, nullptr)) {
        png_image_free(&image);
        // A failed decode may have filled some rows, so the caller gets an empty picture instead.
        picture = {};
        return false;
    }
    return true;
}

bool WritePicture(const std::string& path, const Picture& picture) {
    // libpng is not told the buffer's length, so a short one would be read past its end.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgb.size() != size_t(picture.width) * size_t(picture.height) * 3)
        return false;
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(picture.width);
    image.height = static_cast<png_uint_32>(picture.height);
    image.format = PNG_FORMAT_RGB;
    return png_image_write_to_file(&image, path.c_str(), 0, picture.rgb.data(), 0, nullptr) != 0;
}
