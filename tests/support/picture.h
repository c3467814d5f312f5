// PNG pictures written by whole-program runs, read back for comparison in tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct Picture {
    int width = 0;
    int height = 0;
    std::vector<uint8_t> rgb;  // width * height * 3 bytes, rows top to bottom

    // Colour at (x, y) as 0xRRGGBB; 0 outside the picture.
    uint32_t At(int x, int y) const;
};

// Reads any PNG into 8-bit RGB (alpha dropped); false when it cannot be read.
bool ReadPicture(const std::string& path, Picture& picture);
// Writes the picture as an RGB PNG; false when it cannot.
bool WritePicture(const std::string& path, const Picture& picture);
