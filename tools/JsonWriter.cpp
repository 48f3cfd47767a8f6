/*
 * Collects the members of a JSON object as text in body_, without the braces, which str() adds to
 * a copy; members can therefore still be added after a call to str(). Every add overload first
 * calls key(), which places the comma, then appends one value. Names are not compared, so the
 * caller must keep them distinct.
 */
#include "JsonWriter.h"

#include <cmath>
#include <cstdio>

namespace ZORAVEL {

std::string JsonWriter::quote(const std::string &text) {
  std::string out = "\"";
  // Unsigned, because as negative chars the bytes of UTF-8 text would pass the c < 0x20 test and
  // be escaped.
  for (unsigned char c : text) {
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        if (c < 0x20 || c == 0x7f) {
          char escaped[8];
          std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
          out += escaped;
        } else {
          out += static_cast<char>(c);  // UTF-8 passes through unchanged
        }
    }
  }
  return out + "\"";
}

void JsonWriter::key(const std::string &name) {
  if (!body_.empty()) body_ += ",";
  body_ += quote(name) + ":";
}

JsonWriter &JsonWriter::add(const std::string &name, const std::string &value) {
  key(name);
  body_ += quote(value);
  return *this;
}

// Without this overload a string literal would go to the bool one, as pointer to bool beats a
// conversion to std::string.
JsonWriter &JsonWriter::add(const std::string &name, const char *value) {
  key(name);
  body_ += value != nullptr ? quote(value) : "null";
  return *this;
}

JsonWriter &JsonWriter::add(const std::string &name, double value, int decimals) {
  key(name);
  if (!std::isfinite(value)) {
    body_ += "null";
    return *this;
  }
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  // "-0.000" is valid JSON but reads oddly.
  std::string number(text);
  // With 3 decimals -0.0004 prints as "-0.000" and loses its sign here; "-0.001" contains a 1 and
  // keeps it.
  if (number.find_first_not_of("-0.") == std::string::npos && number[0] == '-') number.erase(0, 1);
  body_ += number;
  return *this;
}

JsonWriter &JsonWriter::add(const std::string &name, bool value) {
  key(name);
  body_ += value ? "true" : "false";
  return *this;
}

JsonWriter &JsonWriter::add(const std::string &name, int value) {
  key(name);
  body_ += std::to_string(value);
  return *this;
}

}  // namespace ZORAVEL
