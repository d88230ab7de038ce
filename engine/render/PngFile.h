#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

namespace engine {

// An 8-bit RGBA picture, rows from the top.
struct RgbaImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> pixels;  // width * height * 4 bytes
};

// Both throw std::runtime_error naming the file when it cannot be written or read.
void WritePng(const std::filesystem::path& file, const RgbaImage& image);
RgbaImage ReadPng(const std::filesystem::path& file);

}  // namespace engine
