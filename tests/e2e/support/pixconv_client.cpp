/*
 * Runs PixconvTestClient.exe under Wine as a child process and talks to it line by line. Each
 * command is tab-joined fields plus a newline, and a reply starting with "ok" means success. Call
 * sends and waits for the reply; Send and TakeReply split this for commands answered later. The
 * destructor sends "quit" and kills the client if it hasn't ended within 5 s.
 */
#include "pixconv_client.h"

#include "child_process.h"
#include "e2e_env.h"
#include "e2e_error.h"

namespace vemtra_e2e {

namespace {

std::string Line(const std::vector<std::string>& fields) {
  std::string line;
  for (size_t i = 0; i < fields.size(); ++i) line += (i ? "\t" : "") + fields[i];
  return line;
}

// The client's console writes text-mode lines.
void StripCr(std::string& line) {
  if (!line.empty() && line.back() == '\r') line.pop_back();
}

}  // namespace

PixconvClient::PixconvClient(const std::map<std::string, std::string>& changed_vars) {
  const E2eEnv& env = E2eEnv::Get();
  std::map<std::string, std::string> vars = env.vars();
  // The run's variables are copied and overridden one by one, so changed_vars can replace or add a
  // variable but not remove one.
  for (const auto& [name, value] : changed_vars) vars[name] = value;
  process_ = std::make_unique<ChildProcess>(
      std::vector<std::string>{env.wine(), env.driverDir() + "/PixconvTestClient.exe"}, vars,
      env.artifactsDir() + "/pixconv-client.log");
}

PixconvClient::~PixconvClient() {
  if (process_) {
    process_->write("quit\n");
    int status = 0;
    if (!process_->wait(5000, status)) process_->kill();
  }
}

std::string PixconvClient::Call(const std::vector<std::string>& fields, int timeout_ms) {
  const std::string line = Line(fields);
  if (!process_->write(line + "\n")) throw E2eError("pixconv client: cannot send: " + line);
  std::string reply;
  bool timed_out = false;
  if (!process_->readLine(reply, timeout_ms, timed_out)) {
    throw E2eError("pixconv client: no answer to \"" + line + "\"" + (timed_out ? " (timeout)" : " (ended)"));
  }
  StripCr(reply);
  // Any reply not starting with "ok" becomes an E2eError quoting both the reply and the command.
  if (reply.rfind("ok", 0) != 0) throw E2eError("pixconv client: " + reply + " for \"" + line + "\"");
  // The three characters skipped are "ok" and one separator: "ok result" gives "result", and a
  // bare "ok" gives "".
  return reply.size() > 3 ? reply.substr(3) : "";
}

// A failed write is not reported here; it shows up as a missing answer in TakeReply.
void PixconvClient::Send(const std::vector<std::string>& fields) { process_->write(Line(fields) + "\n"); }

std::string PixconvClient::TakeReply(int timeout_ms) {
  std::string reply;
  bool timed_out = false;
  if (!process_->readLine(reply, timeout_ms, timed_out)) throw E2eError("pixconv client: no late answer");
  StripCr(reply);
  return reply;
}

}  // namespace vemtra_e2e
