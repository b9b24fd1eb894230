#pragma once
// The class library's text-to-integer conversion: leading blanks, an
// optional sign, then decimal digits, or hexadecimal digits after a $, x or
// 0x prefix. The whole text must be used; nullopt for anything else or for a
// value outside the signed 32-bit range.
#include <QString>
#include <cstdint>
#include <optional>

std::optional<int32_t> TextToInt(const QString& text);
