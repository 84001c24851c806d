// A value is durable once Set returns: these tests end a writing process abruptly (no Close,
// no destructors) and read the file back from another process.
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>

#include "engine/prefs/prefs.h"
#include "tests/engine/prefs/prefs_test_util.h"

namespace engine::prefs_test {
namespace {

enum class Ending { Exit, Kill };

// Runs `body` in a child process that then ends by _exit or SIGKILL; returns its wait status.
template <typename Body>
int RunChild(Body body, Ending ending) {
  pid_t pid = fork();
  if (pid == 0) {
    body();
    if (ending == Ending::Kill) {
      ::raise(SIGKILL);
    }
    ::_exit(0);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return status;
}

TEST_F(PrefsTest, SetSurvivesAbruptEnd) {
  for (Ending ending : {Ending::Exit, Ending::Kill}) {
    fs::path file = FreshFile(ending == Ending::Exit ? "exit.db" : "kill.db");
    int status = RunChild(
        [&] {
          EXPECT_TRUE(Prefs::Open(file).ok());
          Prefs::SetString("name", "saved");
          Prefs::SetInt("count", 41);
          Prefs::SetInt("count", 42);  // the overwrite is what must survive
          Prefs::SetFloat("volume", 0.75f);
        },
        ending);
    if (ending == Ending::Kill) {
      ASSERT_TRUE(WIFSIGNALED(status));
      ASSERT_EQ(WTERMSIG(status), SIGKILL);
    } else {
      ASSERT_TRUE(WIFEXITED(status));
    }
    EXPECT_TRUE(Prefs::Open(file).ok());
    EXPECT_EQ(Prefs::GetString("name"), "saved");
    EXPECT_EQ(Prefs::GetInt("count"), 42);
    EXPECT_EQ(Prefs::GetFloat("volume"), 0.75f);
    Prefs::Close();
  }
  EXPECT_EQ(m_log->Count(LogLevel::Error), 0u);
}

TEST_F(PrefsTest, EveryAcknowledgedWriteSurvivesAKillMidStream) {
  fs::path file = FreshFile();
  int pipeFds[2];
  ASSERT_EQ(::pipe(pipeFds), 0);
  pid_t pid = fork();
  if (pid == 0) {
    ::close(pipeFds[0]);
    EXPECT_TRUE(Prefs::Open(file).ok());
    for (std::int32_t i = 0;; ++i) {
      Prefs::SetInt("k" + std::to_string(i), i);
      // Only after Set returns does the parent learn of it.
      if (::write(pipeFds[1], &i, sizeof i) != sizeof i) {
        ::_exit(1);
      }
    }
  }
  ::close(pipeFds[1]);
  std::int32_t last = -1;
  while (last < 50 && ::read(pipeFds[0], &last, sizeof last) == sizeof last) {
  }
  ::kill(pid, SIGKILL);  // somewhere in the middle of a later write
  int status = 0;
  ::waitpid(pid, &status, 0);
  ::close(pipeFds[0]);
  ASSERT_GE(last, 50);

  EXPECT_TRUE(Prefs::Open(file).ok());
  ASSERT_TRUE(Prefs::IsOpen());
  for (std::int32_t i = 0; i <= last; ++i) {
    ASSERT_EQ(Prefs::GetInt("k" + std::to_string(i), -1), i) << "lost acknowledged write " << i;
  }
  EXPECT_EQ(m_log->Count(LogLevel::Error), 0u);
}

}  // namespace
}  // namespace engine::prefs_test
