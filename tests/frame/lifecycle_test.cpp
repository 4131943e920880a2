// The callback table and the library's start and end.
#include <gtest/gtest.h>

#include <cfenv>
#include <cmath>
#include <string>

#include "frame/callbacks.h"
#include "frame/messages.h"
#include "support/console.h"
#include "vorn/frame.h"

namespace {

// These tests replace slots of the callback table through VORN_cbSet, run the library's init, exit
// and reset over them, and read the slots back or watch what the message functions send through
// them. The table outlives a single test, so the fixture's teardown puts it back for the next one.
// hostFprintf gathers its text in hostFileText, which also lasts from test to test, so a test that
// reads it clears it first.
std::string hostFileText;
void hostPrintf(const char *) {}
void hostFprintf(void *, const char *text) { hostFileText += text; }

VORN_Callback asCallback(void (*function)(const char *)) { return reinterpret_cast<VORN_Callback>(function); }

class Lifecycle : public ::testing::Test {
 protected:
  // The exit has to come before the init, since an init alone keeps replaced slots. The file slot
  // survives both, so it is emptied by hand.
  void TearDown() override {
    VORN_LibExit();
    VORN_cbSet(VORN_CB_FPRINTF, nullptr);
    VORN_LibInit();
  }
};

TEST_F(Lifecycle, SecondInitKeepsReplacedSlots) {
  VORN_Callback defaultPrintf = VORN_cbGet(VORN_CB_PRINTF);
  VORN_cbSet(VORN_CB_PRINTF, asCallback(hostPrintf));
  VORN_LibInit();
  EXPECT_EQ(VORN_cbGet(VORN_CB_PRINTF), asCallback(hostPrintf));

  VORN_cbSet(VORN_CB_FPRINTF, reinterpret_cast<VORN_Callback>(hostFprintf));
  VORN_LibExit();
  VORN_LibInit();
  EXPECT_EQ(VORN_cbGet(VORN_CB_PRINTF), defaultPrintf);
  EXPECT_EQ(VORN_cbGet(VORN_CB_FPRINTF), reinterpret_cast<VORN_Callback>(hostFprintf));
}

TEST_F(Lifecycle, ResetFillsEverySlotButTheFileMessages) {
  EXPECT_EQ(VORN_cbGet(VORN_CB_FPRINTF), nullptr);
  VORN_cbSet(VORN_CB_FPRINTF, reinterpret_cast<VORN_Callback>(hostFprintf));
  VORN_cbSet(VORN_CB_MALLOC, nullptr);
  VORN_cbReset();
  EXPECT_NE(VORN_cbGet(VORN_CB_MALLOC), nullptr);
  EXPECT_EQ(VORN_cbGet(VORN_CB_FPRINTF), reinterpret_cast<VORN_Callback>(hostFprintf));
  for (int slot = 0; slot < VORN_CB_COUNT; ++slot)
    EXPECT_TRUE(slot == VORN_CB_FPRINTF || VORN_cbGet(slot) != nullptr) << slot;
}

TEST_F(Lifecycle, SlotsOutsideTheTableAreRefused) {
  EXPECT_EQ(VORN_cbSet(VORN_CB_FPRINTF, nullptr), VORN_CB_FPRINTF);
  EXPECT_EQ(VORN_cbSet(VORN_CB_LOCK, VORN_cbGet(VORN_CB_LOCK)), VORN_CB_LOCK);
  for (int32_t slot : {-1, static_cast<int32_t>(VORN_CB_COUNT), 1000}) {
    EXPECT_EQ(VORN_cbSet(slot, asCallback(hostPrintf)), -1);
    EXPECT_EQ(VORN_cbGet(slot), nullptr);
  }
}

TEST_F(Lifecycle, FloatingPointExceptionsDoNotTrap) {
  // The volatile makes the logarithm and the division happen at run time instead of being folded
  // by the compiler.
  volatile double zero = 0.0;
  EXPECT_TRUE(std::isinf(std::log(zero)));
  EXPECT_TRUE(std::isnan(zero / zero));
  EXPECT_EQ(fegetexcept(), 0);
}

TEST_F(Lifecycle, MessagesPassPerCentSignsAndCutAtTheirBuffers) {
  vorn::testing::ConsoleCapture console;
  vorn::msgPrint("%s", "100% sure");
  EXPECT_EQ(console.text(), "100% sure");

  console.clear();
  std::string longText(2000, 'x');
  vorn::msgPrint("%s", longText.c_str());
  // One byte of the buffer goes to the terminator: 1023 characters fill 1024 bytes, and 255 below
  // fill 256.
  EXPECT_EQ(console.text().size(), 1023u);
  console.clear();
  vorn::msgPrintShort("%s", longText.c_str());
  EXPECT_EQ(console.text().size(), 255u);
}

TEST_F(Lifecycle, MsgWriteNeedsAStreamAndTheFileSlot) {
  int stream = 0;
  hostFileText.clear();
  // The first two calls find the file slot empty and the third has no stream, so just the fourth
  // leaves text.
  vorn::msgWrite(&stream, "lost %d", 1);
  vorn::msgWrite(nullptr, "lost %d", 2);
  VORN_cbSet(VORN_CB_FPRINTF, reinterpret_cast<VORN_Callback>(hostFprintf));
  vorn::msgWrite(nullptr, "lost %d", 3);
  vorn::msgWrite(&stream, "kept %d%%", 4);
  EXPECT_EQ(hostFileText, "kept 4%");
}

}  // namespace
