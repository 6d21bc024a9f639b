// The entry of the strain tests: GoogleTest's own, except that a run in which some tests
// were skipped and none failed ends with 77, which CTest reports as skipped
// (SKIP_RETURN_CODE) rather than passed.
#include <gtest/gtest.h>

int main(int argc, char** argv) {
  testing::InitGoogleTest(&argc, argv);
  const int result = RUN_ALL_TESTS();
  if (result == 0 && testing::UnitTest::GetInstance()->skipped_test_count() > 0) return 77;
  return result;
}
