// A --keys @FILE that is not a script: a device that never ends, a FIFO,
// a file far larger than any script. Each is refused with the reason,
// without reading on for ever.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "platform/keyboard.h"
#include "support/station.h"

namespace kivo {
namespace {

TEST(KeyScriptLimits, OnlyARegularFileOfScriptSizeIsRead) {
  test::TempDir dir;
  const auto fifo = dir.path() / "keys.fifo";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
  const auto huge = dir.path() / "huge.txt";
  {
    std::ofstream out(huge, std::ios::binary);
    out << "Q{Enter}";
  }
  std::filesystem::resize_file(huge, maxKeyScriptBytes + 1);  // sparse: no time to write
  struct Case {
    std::string file;
    const char* why;
  } cases[] = {{"/dev/zero", "is not a regular file"},
               {fifo.string(), "is not a regular file"},
               {huge.string(), "is larger than 16 MB"}};
  for (const Case& c : cases) {
    std::string script, error;
    EXPECT_FALSE(loadKeyScript("@" + c.file, script, error)) << c.file;
    EXPECT_NE(error.find(c.why), std::string::npos) << c.file << ": " << error;
  }
  std::filesystem::resize_file(huge, 8);
  std::string script, error;
  EXPECT_TRUE(loadKeyScript("@" + huge.string(), script, error)) << error;
  EXPECT_EQ(script, "Q{Enter}");
}

}  // namespace
}  // namespace kivo
