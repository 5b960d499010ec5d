// What a test run of the tester's modules can leave behind in the process.
#pragma once

namespace testing_support {

// Puts every variable the tester's modules keep between calls back to what a
// program has when DOS loads it: zero everywhere. fresh_machine calls it, so a
// test starts the same whichever tests ran before it in the same process.
void reset_program_state();

}  // namespace testing_support
