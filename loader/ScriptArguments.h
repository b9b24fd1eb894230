#pragma once
// The argument forms of script command lines. Pure functions; the script
// interpreter of the main window applies them.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ScriptArguments {

inline constexpr int MaxLineLength = 199;  // of a command line as it is run

// What a caret followed by a capital M becomes in a text.
enum class CaretM { ToCr, ToBlank, Keep };

// The characters after the first quote up to the line end, less the line's
// last character; empty when the quote is that last character. nullopt when
// the line holds no quote.
std::optional<std::string> Text(std::string_view line, CaretM caretM);

// The character right after the first quote; nullopt when there is none.
std::optional<char> QuotedChar(std::string_view line);

// The characters after the first blank, further blanks skipped, up to the
// line end. nullopt when the line holds no blank.
std::optional<std::string_view> Word(std::string_view line);

struct Conditional {
  std::string condition;  // its \r and \n escapes turned into CR and LF
  std::string_view rest;  // after the closing quote, leading blanks skipped
};
// The condition between the first two quotes and the rest after it;
// nullopt when the line has fewer than two quotes.
std::optional<Conditional> Condition(std::string_view line);

// The decimal number at the start of a word (0 when it starts with none).
int32_t Number(std::string_view word);

// How many 1 ms pauses a delay of n makes: (9 x n) / 2, none when that is
// 0 or less, and one more; at most an hour's worth.
int64_t DelayPauses(int32_t n);

// The pause after an upload that a number sets, in ms; nullopt when it
// leaves the pause as it is (0 or negative). Long pauses are cut to an hour.
std::optional<int32_t> PostUploadPause(int32_t n);

// Letters a to z made capitals, every other character as it is.
std::string UpperCaseLetters(std::string_view text);

// Every CR and then every LF removed.
std::string WithoutLineEnds(std::string_view text);

}  // namespace ScriptArguments
