/*
 * Checks and decodes JPEG data with libjpeg. LoadFromData reads only the header through Read and
 * keeps the bytes. Decode later runs Read again with an image to fill. Library errors jump back
 * through setjmp and longjmp instead of ending the process, and any warning marks the data as
 * broken.
 */
#include "TJPEGImage.h"

#include <csetjmp>
#include <cstdio>
// jpeglib.h needs size_t and FILE declared first.
#include <jpeglib.h>

namespace {

constexpr int MaxSide = 8192;

struct ErrorManager {
  jpeg_error_mgr base;
  std::jmp_buf escape;
};

// The library's own handler ends the process; this one returns to the caller.
[[noreturn]] void EscapeOnError(j_common_ptr info) {
  std::longjmp(reinterpret_cast<ErrorManager*>(info->err)->escape, 1);
}

void Quiet(j_common_ptr) {}

// Reads the header, and the pixels into image when it is not null. Holds no
// object with a destructor between setjmp and longjmp.
bool Read(const QByteArray& data, int* width, int* height, QImage* image) {
  jpeg_decompress_struct info{};
  ErrorManager errors{};
  info.err = jpeg_std_error(&errors.base);
  errors.base.error_exit = EscapeOnError;
  errors.base.output_message = Quiet;
  // setjmp returns non-zero when EscapeOnError jumps back here, and the decompressor is destroyed
  // before the failure is reported.
  if (setjmp(errors.escape)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, reinterpret_cast<const unsigned char*>(data.constData()),
               static_cast<unsigned long>(data.size()));
  jpeg_read_header(&info, TRUE);
  // A side of 0 or above MaxSide, or a header warning, rejects the data: a 9000-pixel-wide picture
  // fails here.
  bool ok = info.image_width >= 1 && info.image_height >= 1 && info.image_width <= MaxSide &&
            info.image_height <= MaxSide && errors.base.num_warnings == 0;
  *width = static_cast<int>(info.image_width);
  *height = static_cast<int>(info.image_height);
  if (ok && image) {
    // RGB output gives three bytes per pixel, the layout of Format_RGB888, so each row is written
    // straight into the image.
    info.out_color_space = JCS_RGB;
    jpeg_start_decompress(&info);
    // The output must match the header size and the image Decode made, or rows would run past the
    // image's lines.
    ok = info.output_components == 3 && static_cast<int>(info.output_width) == *width &&
         static_cast<int>(info.output_height) == *height && image->width() == *width && image->height() == *height;
    while (ok && info.output_scanline < info.output_height) {
      JSAMPROW row = image->scanLine(static_cast<int>(info.output_scanline));
      jpeg_read_scanlines(&info, &row, 1);
    }
    if (ok) jpeg_finish_decompress(&info);
    ok = ok && errors.base.num_warnings == 0;
  }
  jpeg_destroy_decompress(&info);
  return ok;
}

}  // namespace

bool TJPEGImage::LoadFromData(const QByteArray& data) {
  bytes.clear();
  width = height = 0;
  int w = 0, h = 0;
  if (data.isEmpty() || !Read(data, &w, &h, nullptr)) return false;
  bytes = data;
  width = w;
  height = h;
  return true;
}

QImage TJPEGImage::Decode() const {
  if (Empty()) return {};
  QImage image(width, height, QImage::Format_RGB888);
  if (image.isNull()) return {};
  int w = 0, h = 0;
  if (!Read(bytes, &w, &h, &image)) return {};
  return image;
}
