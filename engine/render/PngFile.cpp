/*
 * Saves and loads 8-bit RGBA pictures through libpng's simplified API, turning each failure into
 * an exception. Writing goes through a temporary file that is renamed onto the target.
 */
#include "engine/render/PngFile.h"

#include <cstring>
#include <stdexcept>
#include <string>

#include <png.h>

namespace engine {

void WritePng(const std::filesystem::path& file, const RgbaImage& image) {
  // The buffer must match the size exactly, as libpng is given only a pointer and a row stride: 2
  // by 3 pixels need 24 bytes.
  if (image.width <= 0 || image.height <= 0 ||
      image.pixels.size() != static_cast<size_t>(image.width) * image.height * 4) {
    throw std::runtime_error("cannot write " + file.string() + ": the picture is empty");
  }
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  png.width = static_cast<png_uint_32>(image.width);
  png.height = static_cast<png_uint_32>(image.height);
  png.format = PNG_FORMAT_RGBA;
  // Written beside the target first, so a failed write never leaves a half picture behind.
  std::filesystem::path partial = file;
  partial += ".tmp";
  const bool ok = png_image_write_to_file(&png, partial.c_str(), 0, image.pixels.data(),
                                          image.width * 4, nullptr) != 0;
  std::error_code ec;
  if (!ok) {
    // The error_code overload does not throw, so a failed cleanup cannot replace the write error
    // reported next.
    std::filesystem::remove(partial, ec);
    throw std::runtime_error("cannot write " + file.string() + ": " + png.message);
  }
  std::filesystem::rename(partial, file, ec);
  if (ec) {
    std::filesystem::remove(partial, ec);
    throw std::runtime_error("cannot write " + file.string() + ": " + ec.message());
  }
}

RgbaImage ReadPng(const std::filesystem::path& file) {
  png_image png;
  std::memset(&png, 0, sizeof png);
  png.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&png, file.c_str()) == 0) {
    throw std::runtime_error("cannot read " + file.string() + ": " + png.message);
  }
  // Set after the header is read, which fills in the file's own format, and before PNG_IMAGE_SIZE,
  // which depends on it; libpng then converts other colour types to four bytes per pixel.
  png.format = PNG_FORMAT_RGBA;
  RgbaImage image;
  image.width = static_cast<int>(png.width);
  image.height = static_cast<int>(png.height);
  image.pixels.resize(PNG_IMAGE_SIZE(png));
  if (png_image_finish_read(&png, nullptr, image.pixels.data(), 0, nullptr) == 0) {
    // The text lives inside png, so it is copied out before the struct is released.
    const std::string message = png.message;
    png_image_free(&png);
    throw std::runtime_error("cannot read " + file.string() + ": " + message);
  }
  return image;
}

}  // namespace engine
