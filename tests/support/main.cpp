// The test programs' entry: starts the library once, then runs the tests.
#include <gtest/gtest.h>

#include "vorn/frame.h"

int main(int argc, char **argv) {
  testing::InitGoogleTest(&argc, argv);
  VORN_LibInit();
  return RUN_ALL_TESTS();
}
