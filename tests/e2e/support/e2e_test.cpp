/*
 * Support code for the e2e fixture. `E2eTest` creates its `Driver` on the first `driver()` call
 * and destroys it in `TearDown`. On a failure, `TearDown` first prints a screenshot path and the
 * visible windows; on a pass, it deletes the driver's log. `WaitUntil` is the polling loop behind
 * `WaitForPath` and `WaitForPathWhileRunning`, and on timeout it throws `E2eError` carrying a
 * screenshot path. `TextEqFormat` backs the `EXPECT_TEXT_EQ` macros, and `CurrentTestName` names
 * screenshot files.
 */
#include "e2e_test.h"

#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <iostream>

namespace vemtra_e2e {

std::string CurrentTestName() {
  const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
  // Outside a running test the name is "no-test". '/' and ' ' become '_' so the name stays one
  // file-name component, e.g. suite "Suite/0" and test "Case" give "Suite_0.Case".
  std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "no-test";
  for (char& c : name) {
    if (c == '/' || c == ' ') c = '_';
  }
  return name;
}

Driver& E2eTest::driver() {
  if (!driver_) driver_ = std::make_unique<Driver>();
  return *driver_;
}

void E2eTest::WaitForPathWhileRunning(const std::string& path, int pid, int timeout_ms) {
  bool ended = false;
  // `ended` is set inside the predicate so the check below knows whether the process ending, not
  // the path, stopped the wait. If the process lives on and the path never appears, WaitUntil
  // throws its timeout instead.
  WaitUntil([&] { return PathExists(path) || (ended = !driver().running(pid)); }, timeout_ms,
            path + " does not appear");
  // The path may have appeared just before the end.
  if (ended && !PathExists(path)) {
    throw E2eError("process " + std::to_string(pid) + " ended with exit code " +
                   std::to_string(driver().waitExit(pid, 1000)) + " before " + path + " appeared");
  }
}

void E2eTest::TearDown() {
  if (HasFailure()) {
    // Diagnosis runs only on failure, and any exception from it is caught, so the driver is still
    // reset below.
    try {
      std::cerr << "[e2e] screenshot at the end: " << SaveScreenshot("end") << "\n";
      if (driver_) {
        for (const WindowFacts& w : driver_->windows()) {
          if (w.visible) {
            std::cerr << "[e2e] window " << w.hwnd << " pid " << w.pid << " class \"" << w.cls << "\" title \""
                      << w.title << "\"\n";
          }
        }
      }
    } catch (const std::exception& e) {
      std::cerr << "[e2e] no diagnosis: " << e.what() << "\n";
    }
  }
  // The log path is read before reset because the Driver is gone afterwards. A test that never
  // called driver() has no log to remove.
  std::string log = driver_ ? driver_->logPath() : std::string();
  driver_.reset();
  if (!HasFailure() && !log.empty()) std::remove(log.c_str());  // only failures need it
}

void WaitUntil(const std::function<bool()>& done, int timeout_ms, const std::string& what, int poll_ms) {
  timespec start;
  clock_gettime(CLOCK_MONOTONIC, &start);
  for (;;) {
    // done is checked before the clock, so a condition that is already true returns even with
    // timeout_ms 0.
    if (done()) return;
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Uses a monotonic clock, so wall-clock changes don't count. The nanosecond part may be
    // negative: from 1.9 s to 2.1 s gives 1*1000 + (-800) = 200 ms.
    long long elapsed = (now.tv_sec - start.tv_sec) * 1000LL + (now.tv_nsec - start.tv_nsec) / 1000000;
    if (elapsed >= timeout_ms) {
      std::string message = "timeout after " + std::to_string(timeout_ms) + " ms: " + what;
      // A failed screenshot only adds a note to the message; the timeout error is still thrown.
      try {
        message += "\nscreenshot: " + SaveScreenshot("timeout");
      } catch (const std::exception& e) {
        message += "\n(no screenshot: " + std::string(e.what()) + ")";
      }
      throw E2eError(message);
    }
    if (poll_ms > 0) usleep(static_cast<useconds_t>(poll_ms) * 1000);
  }
}

::testing::AssertionResult TextEqFormat(const char* actual_expr, const char* expected_expr, const std::string& actual,
                                        const std::string& expected) {
  if (actual == expected) return ::testing::AssertionSuccess();
  // Line breaks shown as \r \n, so that "\r\n" and "\n" differ visibly.
  auto visible = [](const std::string& s) {
    std::string out;
    // E.g. "a\r\n" is shown as a\r\n with literal backslashes, and "a\n" as a\n.
    for (char c : s) out += c == '\r' ? std::string("\\r") : c == '\n' ? std::string("\\n") : std::string(1, c);
    return out;
  };
  return ::testing::AssertionFailure() << actual_expr << " is not " << expected_expr << "\n  actual:   \""
                                       << visible(actual) << "\"\n  expected: \"" << visible(expected) << "\"";
}

void WaitForPath(const std::string& path, int timeout_ms) {
  WaitUntil([&] { return PathExists(path); }, timeout_ms, path + " does not appear");
}

}  // namespace vemtra_e2e
