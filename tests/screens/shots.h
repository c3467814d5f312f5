// Reading the screen shots of whole-program runs.
#pragma once

#include <png.h>

#include <cstdint>
#include <string>
#include <vector>

struct Shot {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;

    bool Load(const std::string& path) {
        png_image png = {};
        png.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_file(&png, path.c_str())) return false;
        png.format = PNG_FORMAT_RGB;
        rgb.assign(PNG_IMAGE_SIZE(png), 0);
        if (!png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr)) return false;
        width = int(png.width);
        height = int(png.height);
        return true;
    }
    // 0xRRGGBB.
    uint32_t At(int x, int y) const {
        const uint8_t* p = &rgb[(size_t(y) * width + x) * 3];
        return uint32_t(p[0]) << 16 | uint32_t(p[1]) << 8 | p[2];
    }
    // Whether the rectangle holds the same pixels in both shots.
    bool SameIn(const Shot& other, int x, int y, int w, int h) const {
        for (int j = y; j < y + h; ++j)
            for (int i = x; i < x + w; ++i)
                if (At(i, j) != other.At(i, j)) return false;
        return true;
    }
};

// The gold of the menu's buttons, as against the green felt behind them.
inline bool IsGold(uint32_t rgb) {
    int r = rgb >> 16, g = (rgb >> 8) & 0xFF, b = rgb & 0xFF;
    return r > 180 && g > 150 && b < 170 && r > b + 60;
}
