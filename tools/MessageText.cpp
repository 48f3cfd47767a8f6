/*
 * Validates message texts and melodies and returns them in lower case. Both checks scan the
 * characters first and look at the upper length limit afterwards, so a bad character is reported
 * in preference to a wrong length. Positions in the errors count bytes from 1.
 */
#include "MessageText.h"

#include <cctype>
#include <cstdio>

#include "CliError.h"

namespace ZORAVEL {
namespace {

const char kRule[] = "the characters 0-9 and a-v (upper case accepted)";

// A character as the user should see it in a message: printable ones quoted, others as a byte.
std::string describe(unsigned char c) {
  char text[32];
  // Bytes from 0x80 up fall to the last case, so an accented letter in UTF-8 is reported by its
  // first byte, such as 0xC3.
  if (c >= 0x21 && c < 0x7f) {
    std::snprintf(text, sizeof text, "'%c'", c);
  } else if (c == ' ') {
    std::snprintf(text, sizeof text, "a space");
  } else {
    std::snprintf(text, sizeof text, "the byte 0x%02X", c);
  }
  return text;
}

std::string lowered(const std::string &text) {
  std::string result(text);
  // tolower is undefined for negative values other than EOF, hence the cast to unsigned char.
  for (char &c : result) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return result;
}

}  // namespace

bool MessageText::inAlphabet(char c) {
  return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'v') || (c >= 'A' && c <= 'V');
}

std::string MessageText::checkMessage(const std::string &text) {
  // "hello world" is refused for the space at position 6, not for its 11 characters. An empty text
  // passes this loop and fails the length test.
  for (std::size_t i = 0; i < text.size(); ++i) {
    if (!inAlphabet(text[i])) {
      throw CliError("TEXT must be nine of " + std::string(kRule) + ": " +
                     describe(static_cast<unsigned char>(text[i])) + " at position " +
                     std::to_string(i + 1) + " is not one of them");
    }
  }
  if (text.size() != static_cast<std::size_t>(kLength)) {
    throw CliError("TEXT must be nine of " + std::string(kRule) + ": '" + text + "' has " +
                   std::to_string(text.size()) + " character" + (text.size() == 1 ? "" : "s"));
  }
  return lowered(text);
}

std::string MessageText::checkMelody(const std::string &notes) {
  if (notes.empty()) throw CliError("--melody needs 'random' or notes of " + std::string(kRule));
  for (std::size_t i = 0; i < notes.size(); ++i) {
    if (!inAlphabet(notes[i])) {
      throw CliError("--melody notes must be " + std::string(kRule) + ": " +
                     describe(static_cast<unsigned char>(notes[i])) + " at position " +
                     std::to_string(i + 1) + " is not one of them");
    }
  }
  // 95 notes pass and 96 are refused. The word "random" would pass as six ordinary notes, so a
  // caller must recognise it before calling this.
  if (notes.size() > static_cast<std::size_t>(kMaxMelodyNotes)) {
    throw CliError("--melody takes at most " + std::to_string(kMaxMelodyNotes) +
                   " notes (ten seconds of audio), not " + std::to_string(notes.size()));
  }
  return lowered(notes);
}

}  // namespace ZORAVEL
