// The KISS and APRS-IS devices that play a TNC, on a busy feed: the
// station's beacon exchange gets its answers behind the frames already
// received, and every one of those frames is classified, in the order it
// came, with no "not responding" notice.
#include <gtest/gtest.h>

#include <chrono>

#include "base/clock_fields.h"
#include "base/kivo.h"
#include "base/text.h"
#include "platform/kiss.h"
#include "platform/tnc_emulation.h"
#include "reception/classifier.h"
#include "stations/lists.h"
#include "support/station.h"
#include "support/tcp_test_server.h"
#include "tnc/scheduler.h"
#include "tnc/tnc_link.h"

namespace kivo {
namespace {

TEST(BusyLinks, ABeaconExchangeOnABusyFeedLosesAndReordersNothing) {
  for (const bool kiss : {true, false}) {
    SCOPED_TRACE(kiss ? "kiss-tcp" : "aprsis");
    test::TcpTestServer server;
    test::TestStation st;
    Kivo& k = *st.kivo;
    st.dev.ports.erase("COM1");
    st.dev.comDevice["COM1"] = (kiss ? "kiss-tcp:" : "aprsis:") + server.address();
    std::string error;
    ASSERT_EQ(openSerialChannel(st.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), 0) << error;
    auto* port = dynamic_cast<EmulatedTncPort*>(st.dev.channel[1]);
    ASSERT_NE(port, nullptr);
    ASSERT_TRUE(server.accept());
    k.settings.tncEnabled = true;
    k.tnc.myCall = "K1ABC";
    updateClock(k);
    initStationLists(k);
    k.lists.pList[0] = padTo("K1ABC     211200 z211200/4124.50N/08130.25W-Home", 80);
    k.lists.latest[0] = padTo("K1ABC     211200 z211200/beacon", 120);

    const int count = 40;
    std::string feed;
    size_t expected = 0;
    for (int i = 0; i < count; ++i) {
      std::string call = "W" + std::to_string(10 + i) + "ZZ";
      std::string payload = "!4124.00N/08130.00W-feed " + std::to_string(i);
      expected += call.size() + 6 + payload.size() + 2;  // CALL>APRS:payload CR LF
      if (kiss) {
        std::string frame;
        ASSERT_TRUE(encodeUiFrame(call, "APRS", {}, payload, frame));
        feed += kissEncode(frame);
      } else {
        feed += call + ">APRS:" + payload + "\r\n";
      }
    }
    ASSERT_TRUE(server.send(feed));
    // The whole feed is in the device before the exchange starts.
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (port->waiting() < expected && std::chrono::steady_clock::now() < end) port->link().waitForData(0.05);
    ASSERT_GE(port->waiting(), expected);

    k.schedule.forceTx = Force::All;
    beaconStep(k, k.schedule.forceTx);
    k.schedule.forceTx = Force::None;
    while (port->waiting() > 0 || tncLineWaiting(k)) ProcessTncInput(k);

    for (int r = 1; r <= 25; ++r) EXPECT_EQ(st.row(r).find("not respondng"), std::string::npos) << r;
    ASSERT_EQ(k.lists.latestCount, count);
    for (int i = 0; i < count; ++i)
      EXPECT_EQ(rtrim(left(k.lists.latest[i + 1], 10)), "W" + std::to_string(10 + i) + "ZZ") << i;
  }
}

}  // namespace
}  // namespace kivo
