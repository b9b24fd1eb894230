#pragma once
// A JPEG picture decoded by the system's JPEG library (libjpeg): the header
// is read when the data is loaded, the pixels only when they are asked for.
// Broken data never ends the program: it gives no picture.
#include <QByteArray>
#include <QImage>

class TJPEGImage {
 public:
  // Keeps the data and reads its header; false when it is no JPEG picture
  // of a size this reader takes (each side 1 to 8192 pixels).
  bool LoadFromData(const QByteArray& data);
  bool Empty() const { return width == 0; }
  int Width() const { return width; }
  int Height() const { return height; }

  // The whole picture as RGB; a null image when the data is broken or cut
  // short (any warning of the library counts as broken).
  QImage Decode() const;

 private:
  QByteArray bytes;
  int width = 0;
  int height = 0;
};
