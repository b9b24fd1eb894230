#pragma once
// What the fuzz targets share: the entry points that libFuzzer calls (and the
// replay main of the normal build), an offscreen application made once,
// dialogs answered without a word, and a reader that cuts an input into the
// pieces a target needs.
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "Dialogs.h"

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv);
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

// Stops the target at once, with a message, when a property it checks does not hold.
#define FUZZ_CHECK(condition) ((condition) ? (void)0 : Fuzz::CheckFailed(#condition, __FILE__, __LINE__))

namespace Fuzz {

[[noreturn]] void CheckFailed(const char* condition, const char* file, int line);

// The application of the programs, offscreen, with no COM port present and
// Qt's messages silenced; made on the first call.
void StartApplication();

// Answers every box: those with a choice by the next bit of the answer bits
// (1 = OK or Yes), the others with OK; every file dialog with the file name
// given (none while it is empty); no font.
class QuietResponder : public Dialogs::Responder {
 public:
  uint32_t answerBits = 0;
  int boxes = 0;
  QString lastText;  // of the last box
  QString fileName;
  Dialogs::Answer box(const Dialogs::Box& box) override;
  std::optional<QString> file(const Dialogs::FileRequest&) override {
    return fileName.isEmpty() ? std::nullopt : std::optional<QString>(fileName);
  }
  std::optional<QFont> font(const QFont&) override { return std::nullopt; }
  void about(const Dialogs::AboutContent&) override {}
};

// Installed by StartApplication.
QuietResponder& Responder();

// Takes an input apart from its front; past its end every read gives zeros
// or nothing.
class Input {
 public:
  Input(const uint8_t* data, size_t size) : bytes(data, size) {}
  uint8_t Byte();
  uint16_t Word();  // little-endian
  std::span<const uint8_t> Take(size_t count);
  std::span<const uint8_t> Rest() { return Take(bytes.size()); }
  bool Empty() const { return bytes.empty(); }

 private:
  std::span<const uint8_t> bytes;
};

inline std::string_view Text(std::span<const uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace Fuzz
