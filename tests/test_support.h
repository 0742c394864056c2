// Small helpers shared by the tests: exact bit patterns and guarded buffers,
// the same the case table's runner uses.
#ifndef TOVRAK3_MATH_TEST_SUPPORT_H
#define TOVRAK3_MATH_TEST_SUPPORT_H

#include "../case_table/exact_bits.h"
#include "../case_table/guarded_text.h"

namespace testing_support {

using ::GuardedText;
using exact_bits::bitsOf;
using exact_bits::doubleFromBits;
using exact_bits::floatFromBits;

}  // namespace testing_support

#endif
