// Checks a message text or melody on the command line before it reaches the library, so that a
// refusal can name the offending character instead of the library's silent 0.
#ifndef ZORAVEL_TOOLS_MESSAGETEXT_H
#define ZORAVEL_TOOLS_MESSAGETEXT_H

#include <string>

namespace ZORAVEL {

class MessageText {
 public:
  static constexpr int kLength = 9;
  // One note per symbol slot; the encoder holds ten seconds of audio.
  static constexpr int kMaxMelodyNotes = 95;

  // True for 0-9, a-v and A-V.
  static bool inAlphabet(char c);
  // Returns text in lower case; throws CliError with the rule and the first bad character or the
  // wrong length.
  static std::string checkMessage(const std::string &text);
  // Melody notes are characters of the same alphabet, any number of them (at least one).
  static std::string checkMelody(const std::string &notes);
};

}  // namespace ZORAVEL

#endif
