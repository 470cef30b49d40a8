// The KISS TNC device: AX.25 addresses, KISS framing both ways, monitor
// lines from frames built by hand, bad frames dropped and counted, what the
// station transmits through a local KISS server byte for byte, the link
// going down and coming back, and the whole chain with the real Dire Wolf.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <chrono>
#include <functional>
#include <initializer_list>
#include <thread>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "platform/kiss.h"
#include "reception/classifier.h"
#include "stations/lists.h"
#include "support/station.h"
#include "support/tcp_test_server.h"
#include "tnc/scheduler.h"
#include "tnc/tnc_link.h"

namespace kivo {
namespace {

std::string bytes(std::initializer_list<int> list) {
  std::string s;
  for (int b : list) s.push_back(static_cast<char>(b));
  return s;
}

// The address fields of APRS from N0CALL-9 via the given digipeaters,
// each as (call, has-been-repeated).
std::string frameOf(const std::vector<std::pair<std::string, bool>>& digis, std::string_view info, int control = 0x03,
                    int pid = 0xF0) {
  std::string f;
  encodeAx25Address("APRS", true, false, f);
  encodeAx25Address("N0CALL-9", false, digis.empty(), f);
  for (size_t i = 0; i < digis.size(); ++i)
    encodeAx25Address(digis[i].first, digis[i].second, i + 1 == digis.size(), f);
  f.push_back(static_cast<char>(control));
  f.push_back(static_cast<char>(pid));
  f.append(info);
  return f;
}

TEST(Ax25, AddressFieldBits) {
  struct Case {
    const char* call;
    bool high, last;
    std::string expected;
  } cases[] = {
      {"APRS", true, false, bytes({0x82, 0xA0, 0xA4, 0xA6, 0x40, 0x40, 0xE0})},
      {"N0CALL-9", false, false, bytes({0x9C, 0x60, 0x86, 0x82, 0x98, 0x98, 0x72})},
      {"n0call-9", false, true, bytes({0x9C, 0x60, 0x86, 0x82, 0x98, 0x98, 0x73})},  // end of address
      {"WIDE2-2", true, true, bytes({0xAE, 0x92, 0x88, 0x8A, 0x64, 0x40, 0xE5})},    // repeated, last
      {"K1ABC-15", false, false, bytes({0x96, 0x62, 0x82, 0x84, 0x86, 0x40, 0x7E})},
      {"W1AW-0", false, false, bytes({0xAE, 0x62, 0x82, 0xAE, 0x40, 0x40, 0x60})},
  };
  for (const Case& c : cases) {
    std::string out;
    ASSERT_TRUE(encodeAx25Address(c.call, c.high, c.last, out)) << c.call;
    EXPECT_EQ(out, c.expected) << c.call;
  }
  for (const char* bad : {"", "TOOLONG1", "N0CALL-16", "BAD/CALL", "N0-"}) {
    std::string out;
    EXPECT_FALSE(encodeAx25Address(bad, false, false, out)) << bad;
    EXPECT_TRUE(out.empty());
  }
}

TEST(Ax25, UiFrameLayout) {
  std::string frame;
  ASSERT_TRUE(encodeUiFrame("K1ABC", "APRS", {"RELAY", "WIDE2-2"}, ">hi", frame));
  EXPECT_EQ(frame, bytes({0x82, 0xA0, 0xA4, 0xA6, 0x40, 0x40, 0xE0,  // APRS, command bit
                          0x96, 0x62, 0x82, 0x84, 0x86, 0x40, 0x60,  // K1ABC
                          0xA4, 0x8A, 0x98, 0x82, 0xB2, 0x40, 0x60,  // RELAY
                          0xAE, 0x92, 0x88, 0x8A, 0x64, 0x40, 0x65,  // WIDE2-2, last
                          0x03, 0xF0, '>',  'h',  'i'}));
  ASSERT_TRUE(encodeUiFrame("K1ABC", "APRS", {}, "x", frame));
  EXPECT_EQ(static_cast<unsigned char>(frame[13]), 0x61);  // the source ends the field
  EXPECT_FALSE(encodeUiFrame("K1ABC", "APRS", std::vector<std::string>(9, "WIDE"), "x", frame));
}

TEST(Kiss, EscapingBothWays) {
  const std::string frame = bytes({0x01, 0xC0, 0x02, 0xDB, 0xDC, 0xDD, 0xC0, 0xDB});
  const std::string wire = kissEncode(frame);
  EXPECT_EQ(wire, bytes({0xC0, 0x00, 0x01, 0xDB, 0xDC, 0x02, 0xDB, 0xDD, 0xDC, 0xDD, 0xDB, 0xDC, 0xDB, 0xDD, 0xC0}));
  EXPECT_EQ(kissEncode("a", 3).substr(0, 2), bytes({0xC0, 0x30}));
  // Back again, whole and split at every byte, with back-to-back frames
  // sharing their FENDs.
  std::string stream = wire + wire.substr(1);
  for (size_t cut = 0; cut <= stream.size(); ++cut) {
    KissDecoder d;
    std::vector<std::string> frames;
    d.feed(std::string_view(stream).substr(0, cut), frames);
    d.feed(std::string_view(stream).substr(cut), frames);
    ASSERT_EQ(frames.size(), 2u) << cut;
    EXPECT_EQ(frames[0], frame);
    EXPECT_EQ(frames[1], frame);
    EXPECT_EQ(d.dropped(), 0u);
  }
}

TEST(Kiss, DecoderDropsAndCountsBadInput) {
  struct Case {
    const char* what;
    std::string input;
    size_t frames;
    uint64_t dropped;
  } cases[] = {
      {"bytes before the first FEND", "junk" + bytes({0xC0, 0x00, 'a', 0xC0}), 1, 1},
      {"a bad escape", bytes({0xC0, 0x00, 'a', 0xDB, 'x', 'b', 0xC0, 0x00, 'c', 0xC0}), 1, 1},
      {"an escape cut by FEND", bytes({0xC0, 0x00, 'a', 0xDB, 0xC0}), 0, 1},
      {"an oversized frame", bytes({0xC0, 0x00}) + std::string(2000, 'x') + bytes({0xC0, 0x00, 'k', 0xC0}), 1, 1},
      {"a TNC parameter frame", bytes({0xC0, 0x01, 0x32, 0xC0, 0x06, 0x00, 0xC0}), 0, 0},
      {"empty frames", bytes({0xC0, 0xC0, 0xC0, 0x00, 0xC0}), 0, 0},
      {"no FEND at all", std::string(100000, 'x'), 0, 1},
  };
  for (const Case& c : cases) {
    KissDecoder d(1024);
    std::vector<std::string> frames;
    d.feed(c.input, frames);
    d.feed(bytes({0xC0}), frames);  // whatever was pending ends here
    EXPECT_EQ(frames.size(), c.frames) << c.what;
    EXPECT_EQ(d.dropped(), c.dropped) << c.what;
  }
}

TEST(Ax25, MonitorLinesFromFrames) {
  struct Case {
    std::vector<std::pair<std::string, bool>> digis;
    std::string info;
    std::string line;
  } cases[] = {
      {{}, "!3859.00N/07629.00W-", "N0CALL-9>APRS:!3859.00N/07629.00W-"},
      {{{"WIDE1-1", true}}, ">x", "N0CALL-9>APRS,WIDE1-1*:>x"},
      {{{"WIDE1-1", false}, {"WIDE2-2", false}}, ">x", "N0CALL-9>APRS,WIDE1-1,WIDE2-2:>x"},
      // The star goes after the last repeater whose bit is set.
      {{{"K1AAA", true}, {"K1BBB-15", true}, {"WIDE2-1", false}}, ">x", "N0CALL-9>APRS,K1AAA,K1BBB-15*,WIDE2-1:>x"},
      {{{"RELAY", false}, {"WIDE", true}}, "", "N0CALL-9>APRS,RELAY,WIDE*:"},
      // Payload bytes are passed through as received.
      {{}, bytes({'a', 0x01, 0x7F, 0xFF, 0x00, 'z'}), "N0CALL-9>APRS:" + bytes({'a', 0x01, 0x7F, 0xFF, 0x00, 'z'})},
  };
  for (const Case& c : cases) {
    std::string line;
    ASSERT_TRUE(ax25MonitorLine(frameOf(c.digis, c.info), line)) << c.line;
    EXPECT_EQ(line, c.line);
  }
  // The poll bit still makes a UI frame.
  std::string line;
  EXPECT_TRUE(ax25MonitorLine(frameOf({}, "p", 0x13), line));
}

TEST(Ax25, MalformedFramesAreRefused) {
  std::string good = frameOf({{"WIDE1-1", true}}, ">x");
  std::vector<std::pair<std::string, bool>> nine;
  for (const char* call : {"A", "B", "C", "D", "E", "F", "G", "H", "I"}) nine.push_back({call, false});
  std::string nineDigis = frameOf(nine, "x");
  std::string lower = good;
  lower[7] = static_cast<char>('n' << 1);
  std::string inner = good;
  inner[2] |= 1;  // end-of-address bit inside the destination call
  std::string gap = good;
  gap[8] = static_cast<char>(' ' << 1);  // "N CALL"
  std::string onlyOne = good.substr(0, 7);
  onlyOne[6] |= 1;
  struct Case {
    const char* what;
    std::string frame;
  } cases[] = {
      {"empty", ""},
      {"address cut short", good.substr(0, 10)},
      {"address with no end", std::string(70, '\x82')},
      {"one address", onlyOne + bytes({0x03, 0xF0})},
      {"no control", good.substr(0, 21)},
      {"nine digipeaters", nineDigis},
      {"I frame", frameOf({}, "x", 0x00)},
      {"other PID", frameOf({}, "x", 0x03, 0xCF)},
      {"lower-case call", lower},
      {"end bit inside a call", inner},
      {"blank inside a call", gap},
  };
  for (const Case& c : cases) {
    std::string line = "untouched", why;
    EXPECT_FALSE(ax25MonitorLine(c.frame, line, &why)) << c.what;
    EXPECT_EQ(line, "untouched") << c.what;
    EXPECT_FALSE(why.empty()) << c.what;
  }
}

// ------------------------------------------------------ over a TCP link

TEST(KissDevice, DeviceTexts) {
  VirtualClock clock(2026, 12, 21, 12, 0, 0);
  std::string error;
  for (const char* good :
       {"kiss-tcp:localhost:8001", "KISS-TCP:[::1]:8001", "kiss:/dev/ttyUSB0", "kiss:/dev/ttyUSB0@1200"}) {
    auto port = makeSerialPort(good, clock, error);
    ASSERT_NE(port, nullptr) << good << ": " << error;
    EXPECT_NE(dynamic_cast<KissTncPort*>(port.get()), nullptr) << good;
  }
  for (const char* bad : {"kiss-tcp:localhost", "kiss-tcp::8001", "kiss-tcp:host:99999", "kiss:ttyUSB0",
                          "kiss:/dev/ttyUSB0@", "kiss:/dev/ttyUSB0@fast", "kiss-tcp:a b:1"}) {
    error.clear();
    EXPECT_EQ(makeSerialPort(bad, clock, error), nullptr) << bad;
    EXPECT_FALSE(error.empty()) << bad;
  }
}

// A station whose COM1 is the KISS device on a local test server.
struct KissStation : ::testing::Test {
  test::TcpTestServer server;
  test::TestStation st;
  Kivo& k = *st.kivo;
  KissTncPort* port = nullptr;

  void open(const std::string& device, bool expectUp = true) {
    st.dev.ports.erase("COM1");
    st.dev.comDevice["COM1"] = device;
    std::string error;
    int rc = openSerialChannel(st.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error);
    port = dynamic_cast<KissTncPort*>(st.dev.channel[1]);
    ASSERT_NE(port, nullptr) << error;
    if (expectUp) {
      EXPECT_EQ(rc, 0) << error;
    }
    port->link().setRetry(0.02, 0.1);
    Settings& s = k.settings;
    s.tncEnabled = true;
    s.tncPort = "COM1:";
    s.tncBaud = "9600";
    s.myCallPadded = "K1ABC    ";
    s.unprotoPath = "RELAY,WIDE2-2";
    k.tnc.myCall = "K1ABC";
    updateClock(k);
    initStationLists(k);
    k.lists.pList[0] = padTo("K1ABC     211200 z211200/4124.50N/08130.25W-000/000Home", 80);
    k.lists.latest[0] = padTo("K1ABC     211200 z211200/KIVO 5.06a on line.", 120);
  }
  // Lets the station read what comes until `done` holds, waiting (really,
  // on the socket) up to `seconds` in all.
  bool hearUntil(const std::function<bool()>& done, double seconds = 5) {
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (true) {
      while (port->waiting() > 0) ProcessTncInput(k);
      if (done()) return true;
      double left = std::chrono::duration<double>(end - std::chrono::steady_clock::now()).count();
      if (left <= 0) return false;
      port->link().waitForData(std::min(left, 0.5));
    }
  }
  bool heard(const std::string& call, double seconds = 5) {
    return hearUntil([&] { return latest(call) > 0; }, seconds);
  }
  int latest(const std::string& call) { return LookupLatest(k, padTo(call, 10)); }
};

TEST_F(KissStation, StationTransmitsExactFramesAndHearsFrames) {
  ASSERT_TRUE(server.listening());
  open("kiss-tcp:" + server.address());
  ASSERT_TRUE(server.accept());
  initTnc(k);
  EXPECT_TRUE(port->tnc().myCallSet());
  EXPECT_EQ(port->tnc().header(), "K1ABC>APRS,RELAY,WIDE2-2");
  EXPECT_FALSE(port->tnc().inCommandMode());
  // The dialogue itself sends nothing on the air.
  EXPECT_EQ(server.receive(1, 0.2), "");

  sendTnc(k, ">KIVO test");
  sendTnc(k, positionFrame(k));
  const std::string header = bytes({0xC0, 0x00,                                //
                                    0x82, 0xA0, 0xA4, 0xA6, 0x40, 0x40, 0xE0,  // APRS
                                    0x96, 0x62, 0x82, 0x84, 0x86, 0x40, 0x60,  // K1ABC
                                    0xA4, 0x8A, 0x98, 0x82, 0xB2, 0x40, 0x60,  // RELAY
                                    0xAE, 0x92, 0x88, 0x8A, 0x64, 0x40, 0x65,  // WIDE2-2
                                    0x03, 0xF0});
  const std::string expected = header + ">KIVO test" + bytes({0xC0}) + header + positionFrame(k) + bytes({0xC0});
  EXPECT_EQ(server.receive(expected.size()), expected);

  // A frame heard on the air lands in the station's lists, with its path.
  std::string frame;
  ASSERT_TRUE(encodeUiFrame("W3XYZ-7", "APRS", {"WIDE1-1"}, "!3859.00N/07629.00W-Fixed", frame));
  frame[20] |= 0x80;  // WIDE1-1 has repeated it
  // A malformed frame first: dropped and counted, and the good one still comes.
  ASSERT_TRUE(server.send(kissEncode(std::string(10, 'x')) + kissEncode(frame)));
  ASSERT_TRUE(heard("W3XYZ-7"));
  EXPECT_EQ(rtrim(k.lists.rawHeaders[latest("W3XYZ-7")]), "W3XYZ-7>APRS,WIDE1-1*:");
  EXPECT_EQ(port->droppedFrames(), 1u);
}

TEST_F(KissStation, LinkDownGivesIoErrorAndComesBackWithState) {
  open("kiss-tcp:" + server.address());
  ASSERT_TRUE(server.accept());
  initTnc(k);
  std::string frame;
  ASSERT_TRUE(encodeUiFrame("W3AAA", "APRS", {}, ">first", frame));
  ASSERT_TRUE(server.send(kissEncode(frame)));
  ASSERT_TRUE(heard("W3AAA"));

  // The TNC goes away just after starting a frame.
  ASSERT_TRUE(server.send(bytes({0xC0, 0x00})));
  server.shutDown();
  ASSERT_TRUE(port->link().waitForLink(false, 5));
  EXPECT_EQ(port->linkError(), errDeviceIo);
  EXPECT_EQ(port->write(">lost\r"), errDeviceIo);
  sendTnc(k, ">lost");
  EXPECT_EQ(k.core.lastErrorCode, errDeviceIo);
  EXPECT_NE(st.textAt(1, 60, 20).find("I/O"), std::string::npos) << st.textAt(1, 60, 20);
  // The dialogue still answers while the link is down.
  port->readAll();
  port->write("\x03");
  EXPECT_NE(port->readAll().find("cmd:"), std::string::npos);
  port->write("conv\r");

  // Back again: the device reconnects by itself and the station goes on.
  // The new connection starts with the rest of a frame; glued to the old
  // connection's start it would pass for a whole one.
  ASSERT_TRUE(server.restart());
  ASSERT_TRUE(server.accept());
  ASSERT_TRUE(port->link().waitForLink(true, 5));
  EXPECT_EQ(port->linkError(), 0);
  ASSERT_TRUE(encodeUiFrame("W3GLU", "APRS", {}, ">glued", frame));
  ASSERT_TRUE(server.send(frame + bytes({0xC0})));
  ASSERT_TRUE(encodeUiFrame("W3BBB", "APRS", {}, ">second", frame));
  ASSERT_TRUE(server.send(kissEncode(frame)));
  EXPECT_TRUE(heard("W3BBB"));
  EXPECT_EQ(latest("W3GLU"), -1);
  EXPECT_GT(latest("W3AAA"), 0);  // nothing the station knew is lost
  sendTnc(k, ">back");
  std::string got = server.receive(64, 5, bytes({0xC0}));
  EXPECT_NE(got.find(">back"), std::string::npos);
  EXPECT_EQ(got.find(">lost"), std::string::npos);
}

TEST_F(KissStation, FloodIsBoundedAndTheStationGoesOn) {
  open("kiss-tcp:" + server.address());
  ASSERT_TRUE(server.accept());
  initTnc(k);
  // A megabyte with no FEND, then a good frame: no crash, bounded buffers,
  // and once the flood is over frames come through again. The link reads
  // only as fast as the station takes, so the flood is sent meanwhile.
  std::atomic<bool> done{false};
  bool sent = false;
  std::thread flood([&] {
    sent = server.send(std::string(1 << 20, 'x'));
    done = true;
  });
  auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (!done && std::chrono::steady_clock::now() < giveUp) {
    port->readAll();
    port->link().waitForData(0.1);
  }
  if (!done) port->close();  // ends a send that nobody takes
  flood.join();
  ASSERT_TRUE(sent);
  for (int i = 0; i < 200 && port->link().waitForData(0.5); ++i) port->readAll();
  std::string frame;
  ASSERT_TRUE(encodeUiFrame("W3CCC", "APRS", {}, ">after the flood", frame));
  ASSERT_TRUE(server.send(kissEncode(frame)));
  EXPECT_TRUE(heard("W3CCC"));
}

// ------------------------------------------------------------ Dire Wolf

bool haveProgram(const char* name) {
  return std::system(("command -v " + std::string(name) + " >/dev/null 2>&1").c_str()) == 0;
}

TEST_F(KissStation, DireWolfDecodesAudioIntoTheStationsLists) {
  if (!haveProgram("direwolf") || !haveProgram("gen_packets"))
    GTEST_SKIP() << "direwolf or gen_packets is not installed (Debian package direwolf)";
  test::TempDir tmp;
  const std::vector<std::string> packets = {
      "N1AAA>APRS,WIDE1-1:!4237.14N/07120.83W-Dire Wolf one", "W2BBB-9>APRS:!4015.00N/07400.00W>Dire Wolf two",
      "K3CCC>APRS,WIDE2-2:>Dire Wolf three", "N4DDD>APZ001,WIDE1-1::K1ABC    :Dire Wolf four{A7"};
  std::string text;
  for (const auto& p : packets) text += p + "\n";
  tmp.write("packets.txt", text);
  const std::string dir = tmp.path().string();
  ASSERT_EQ(
      std::system(
          ("gen_packets -r 48000 -o " + dir + "/x.wav " + dir + "/packets.txt >" + dir + "/gen.log 2>&1").c_str()),
      0);
  // Free ports for its KISS and AGW servers.
  int kissPort, agwPort;
  {
    test::TcpTestServer a, b;
    kissPort = a.port();
    agwPort = b.port();
  }
  tmp.write("dw.conf", "ADEVICE stdin null\nARATE 48000\nCHANNEL 0\nMYCALL N0TEST\nMODEM 1200\nKISSPORT " +
                           std::to_string(kissPort) + "\nAGWPORT " + std::to_string(agwPort) + "\n");
  FILE* dw = ::popen(
      ("exec stdbuf -oL direwolf -c " + dir + "/dw.conf -t 0 -r 48000 -b 16 - >" + dir + "/dw.log 2>&1").c_str(), "w");
  ASSERT_NE(dw, nullptr);
  open("kiss-tcp:127.0.0.1:" + std::to_string(kissPort), false);
  port->link().setRetry(0.1, 0.2);
  bool connected = port->link().waitForLink(true, 5);
  if (connected) {
    k.settings.modernFormats = true;  // today's messages, answered in today's form
    initTnc(k);
    // Dire Wolf sends frames only to clients already attached: the audio
    // goes in now.
    std::ifstream wav(dir + "/x.wav", std::ios::binary);
    std::string audio((std::istreambuf_iterator<char>(wav)), std::istreambuf_iterator<char>());
    audio += std::string(48000 * 2, '\0');  // a second of silence flushes the demodulator
    std::fwrite(audio.data(), 1, audio.size(), dw);
    std::fflush(dw);
    hearUntil(
        [&] {
          return latest("N1AAA") > 0 && latest("W2BBB-9") > 0 && latest("K3CCC") > 0 && k.messages.receivedCount > 0;
        },
        15);
    // Dire Wolf has the acknowledgement to transmit: its log (line-buffered)
    // shows it once it took the frame.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (tmp.read("dw.log").find("K1ABC>APZKVO") == std::string::npos && std::chrono::steady_clock::now() < end)
      std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  ::pclose(dw);  // end of its input ends it
  ASSERT_TRUE(connected) << "Dire Wolf's KISS port did not answer:\n" << tmp.read("dw.log");
  for (const char* call : {"N1AAA", "W2BBB-9", "K3CCC"})
    EXPECT_GT(latest(call), 0) << call << " not heard\n" << tmp.read("dw.log");
  // gen_packets keeps the line end in the payload; the text before it is exact.
  EXPECT_EQ(mid(k.lists.latest[std::max(0, latest("K3CCC"))], 18, 16), ">Dire Wolf three");
  EXPECT_EQ(port->droppedFrames(), 0u);

  // The message was shown and acknowledged at once, and what the station
  // handed Dire Wolf to transmit reads as that acknowledgement.
  ASSERT_EQ(k.messages.receivedCount, 1) << tmp.read("dw.log");
  EXPECT_EQ(rtrim(k.messages.received[1]), "N4DDD    :Dire Wolf four{A7");
  std::string log = tmp.read("dw.log");
  size_t at = log.find("K1ABC>APZKVO");
  ASSERT_NE(at, std::string::npos) << "Dire Wolf transmitted nothing from the station:\n" << log;
  std::string sent = log.substr(at, log.find_first_of("\r\n", at) - at);
  EXPECT_EQ(sent.substr(sent.find(':')), "::N4DDD    :ackA7") << sent;
  if (haveProgram("decode_aprs")) {
    tmp.write("ack.txt", sent + "\n");
    FILE* p = ::popen(("decode_aprs < " + dir + "/ack.txt 2>&1").c_str(), "r");
    ASSERT_NE(p, nullptr);
    std::string decoded;
    char buf[256];
    for (size_t n; (n = std::fread(buf, 1, sizeof buf, p)) > 0;) decoded.append(buf, n);
    ::pclose(p);
    EXPECT_NE(decoded.find("ACK message A7 for \"N4DDD\""), std::string::npos) << decoded;
  }
}

}  // namespace
}  // namespace kivo
