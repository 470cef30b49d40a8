// A flood of messages to this station is not answered in kind: acks and
// rejects are bounded per sender and in all, and a sender heard after the
// flood is answered again.
#include <gtest/gtest.h>

#include <string>

#include "../reception/reception_fixture.h"

namespace kivo {
namespace {

using MessageFlood = test::ReceptionFixture;

size_t answers(const std::string& written) {
  size_t n = 0;
  for (const char* kind : {":ack", ":rej"})
    for (size_t at = written.find(kind); at != std::string::npos; at = written.find(kind, at + 1)) ++n;
  return n;
}

TEST_F(MessageFlood, AnswersAreBoundedPerSenderAndInAll) {
  struct Case {
    const char* what;
    bool oneSender;
    size_t most;
  };
  for (Case c : {Case{"one sender", true, 25}, Case{"a thousand senders", false, 42}}) {
    SCOPED_TRACE(c.what);
    k.messages = Messages{};
    k.settings.myCallPadded = "N0CALL   ";
    st.com1->written.clear();
    // 1000 messages at 200 a second.
    for (int i = 0; i < 1000; ++i) {
      const std::string from = c.oneSender ? "W3FLD" : "W" + std::to_string(i % 10) + "F" + std::to_string(i);
      hear(from + ">APRS:N0CALL   :flood " + std::to_string(i) + "{" + std::to_string(i % 10));
      st.clock->advance(0.005);
      updateClock(k);
    }
    EXPECT_GE(answers(st.com1->written), 1u);
    EXPECT_LE(answers(st.com1->written), c.most);
    // A minute later a sender is answered again.
    advanceMinutes(1);
    st.com1->written.clear();
    hear("W3GEN>APRS:N0CALL   :genuine{5");
    // (one sender's flood made room for it; a flood from many fills the
    // window and the answer is a reject)
    EXPECT_EQ(answers(st.com1->written), 1u) << st.com1->written;
    EXPECT_NE(st.com1->written.find("W3GEN    :"), std::string::npos) << st.com1->written;
  }
}

int receivedFrom(const Messages& m, const std::string& who) {
  int n = 0;
  for (int i = 1; i <= m.receivedCount; ++i) n += m.received[static_cast<size_t>(i)].rfind(who, 0) == 0;
  return n;
}

// Once a sender has spent its answers, the lines it filed make room for
// others; a window filled by an ordinary sender still turns the next one
// away.
TEST_F(MessageFlood, AFloodFromOneSenderLeavesTheWindowToOthers) {
  struct Case {
    const char* what;
    int flood;          // messages from W3FLD, all at once
    bool genuineFiled;  // the next sender's message is filed (else rejected)
    int floodKept;      // W3FLD lines in the window afterwards
  };
  for (Case c : {Case{"a window's worth", 22, false, 22}, Case{"a flood", 1000, true, 21}}) {
    SCOPED_TRACE(c.what);
    k.messages = Messages{};
    k.settings.myCallPadded = "N0CALL   ";
    for (int i = 0; i < c.flood; ++i)
      hear("W3FLD>APRS:N0CALL   :flood " + std::to_string(i) + "{" + std::to_string(i % 10));
    st.com1->written.clear();
    hear("W3GEN>APRS:N0CALL   :genuine{5");
    EXPECT_EQ(receivedFrom(k.messages, "W3GEN    "), c.genuineFiled ? 1 : 0);
    EXPECT_EQ(receivedFrom(k.messages, "W3FLD    "), c.floodKept);
    EXPECT_EQ(st.com1->written, std::string(c.genuineFiled ? "W3GEN    :ack5" : "W3GEN    :rej5") + "\r")
        << st.com1->written;
    // The first line left is the oldest that was kept.
    if (c.genuineFiled) {
      EXPECT_EQ(k.messages.received[1].substr(10, 7), "flood 1");
    }
  }
}

}  // namespace
}  // namespace kivo
