// A run on a real terminal (tmux) whose TERM cannot move the cursor: every
// byte the program writes to it is captured, and none is an escape.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <thread>

#include "novrak_run.h"
#include "support/tmux_session.h"

namespace novrak::testing {
namespace {

constexpr const char* kStartMark = "START";
constexpr const char* kCapture = "capture.bin";

class DumbTerminal : public NovrakRun {
 protected:
  void SetUp() override {
    if (!TmuxSession::available()) GTEST_SKIP() << "tmux is not installed";
    put("NOVRAK.CFG", "/ADDLIST=FOO.LST\n");
    put("UPLOADS.DIR", "OLD.ZIP\n");
    put("FOO.LST", "OLD.ZIP\nNEW.ZIP\n");
  }

  // Runs novrak /B with `environment` (an env(1) argument) in a window whose
  // output is captured from before the program starts; returns the bytes.
  std::string captured_run(const std::string& environment) {
    // The window waits for the start mark, so the capture is in place before
    // the program writes its first byte.
    const std::string command = "cd '" + dir_.path() + "' && while [ ! -e " + kStartMark +
                                " ]; do sleep 0.05; done; env " + environment +
                                " '" NOVRAK_BINARY "' /B";
    TmuxSession session(command);
    session.copy_output_to(path(kCapture));
    put(kStartMark, "");
    EXPECT_TRUE(session.wait_for_exit()) << session.dump();
    EXPECT_EQ(session.exit_status(), 0);
    // The capture's reader may lag behind the window.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::string bytes;
    while (std::chrono::steady_clock::now() < deadline) {
      bytes = file(kCapture).value_or("");
      if (bytes.find("# new") != std::string::npos) break;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return bytes;
  }
};

TEST_F(DumbTerminal, NoEscapeReachesTheTerminal) {
  for (const std::string environment : {"TERM=dumb", "TERM=", "-u TERM"}) {
    SCOPED_TRACE(environment);
    std::filesystem::remove(path(kStartMark));
    std::filesystem::remove(path(kCapture));
    const std::string bytes = captured_run(environment);
    // The terminal turns each line feed into CR LF: the counts one after the
    // other, as in a file.
    EXPECT_NE(bytes.find("Processing BBS list FOO.LST 1  2   # new 1 \r\r\n"), std::string::npos)
        << bytes;
    EXPECT_EQ(bytes.find('\x1b'), std::string::npos) << bytes;
  }
}

// The capture does see the escapes of a terminal that moves the cursor.
TEST_F(DumbTerminal, CaptureSeesTheEscapesOfAnOrdinaryTerminal) {
  const std::string bytes = captured_run("TERM=xterm-256color");
  EXPECT_NE(bytes.find("# new"), std::string::npos) << bytes;
  EXPECT_NE(bytes.find('\x1b'), std::string::npos) << bytes;
}

}  // namespace
}  // namespace novrak::testing
