// PixconvTestClient.exe under Wine, spoken to line by line: the programs'
// own client code of the conversion service, driven by a test.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace vemtra_e2e {

class ChildProcess;

class PixconvClient {
 public:
  // In the run's Wine set-up, with these variables replaced or added.
  explicit PixconvClient(const std::map<std::string, std::string>& changed_vars = {});
  ~PixconvClient();
  PixconvClient(const PixconvClient&) = delete;
  PixconvClient& operator=(const PixconvClient&) = delete;

  // Sends one command (fields joined by tabs) and returns the reply after "ok".
  std::string Call(const std::vector<std::string>& fields, int timeout_ms = 30000);
  // Sends a command whose answer comes later (a dialog), for TakeReply.
  void Send(const std::vector<std::string>& fields);
  std::string TakeReply(int timeout_ms);

 private:
  std::unique_ptr<ChildProcess> process_;
};

}  // namespace vemtra_e2e
