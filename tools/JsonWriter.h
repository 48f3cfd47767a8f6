// Builds one JSON object on one line: keys in the order given, strings escaped, non-finite
// numbers written as null (JSON has no infinity).
#ifndef ZORAVEL_TOOLS_JSONWRITER_H
#define ZORAVEL_TOOLS_JSONWRITER_H

#include <string>

namespace ZORAVEL {

class JsonWriter {
 public:
  JsonWriter &add(const std::string &key, const std::string &value);
  JsonWriter &add(const std::string &key, const char *value);  // null pointer gives null
  JsonWriter &add(const std::string &key, double value, int decimals);
  JsonWriter &add(const std::string &key, bool value);
  JsonWriter &add(const std::string &key, int value);
  // The object so far, braces included.
  std::string str() const { return "{" + body_ + "}"; }

  static std::string quote(const std::string &text);

 private:
  void key(const std::string &name);
  std::string body_;
};

}  // namespace ZORAVEL

#endif
