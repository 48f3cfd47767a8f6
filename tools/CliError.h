// A failure the program reports in one line on standard error, with the exit status that goes with
// it (2 for usage and input errors, the only kind the commands raise).
#ifndef ZORAVEL_TOOLS_CLIERROR_H
#define ZORAVEL_TOOLS_CLIERROR_H

#include <stdexcept>
#include <string>

namespace ZORAVEL {

class CliError : public std::runtime_error {
 public:
  static constexpr int kUsageStatus = 2;

  explicit CliError(const std::string &message, int status = kUsageStatus)
      : std::runtime_error(message), status_(status) {}
  int status() const { return status_; }

 private:
  int status_;
};

}  // namespace ZORAVEL

#endif
