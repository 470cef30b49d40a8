// A callsign the TNC cannot take (more than six characters before the
// SSID, an SSID past 15) is told to the operator, on the screen and on the
// terminal, once; a callsign it takes says nothing.
#include <gtest/gtest.h>

#include "base/kivo.h"
#include "app/station.h"
#include "base/text.h"
#include "stations/lists.h"
#include "support/station.h"
#include "tnc/tnc_link.h"

namespace kivo {
namespace {

TEST(CallsignRefusal, TheOperatorIsToldWhatWasRefusedAndWhy) {
  struct Case {
    const char* call;
    bool refused;
  } cases[] = {{"KB1ABCDE", true}, {"W1AW-16", true}, {"W1AW-15", false}, {"VE3ABC-9", false}};
  for (const Case& c : cases) {
    test::TestStation st;
    Kivo& k = *st.kivo;
    std::vector<std::string> told;
    st.dev.report = [&](const std::string& t) { told.push_back(t); };
    k.settings.tncEnabled = true;
    k.tnc.myCall = c.call;
    std::string error;
    ASSERT_EQ(openSerialChannel(st.dev, 1, "COM1:9600,N,8,1,CS0,DS0,CD0", 2048, error), 0) << error;
    k.lists.pList[0] = padTo(c.call, 80);
    initTnc(k);
    initTnc(k);  // a second set-up says it again on the screen only
    if (c.refused) {
      ASSERT_EQ(told.size(), 1u) << c.call;
      EXPECT_NE(told[0].find(std::string("MYCALL \"") + c.call + "\""), std::string::npos) << told[0];
      EXPECT_NE(told[0].find("1-6 letters and digits"), std::string::npos) << told[0];
      EXPECT_EQ(rtrim(st.textAt(1, 60, 21)), " MYCALL-refused") << c.call;
    } else {
      EXPECT_TRUE(told.empty()) << c.call;
      EXPECT_EQ(rtrim(st.textAt(1, 60, 21)), "") << c.call;
    }
  }
}

}  // namespace
}  // namespace kivo
