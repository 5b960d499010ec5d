/*
 * Ties a scripted host to an emulated machine, resets the modules' state and makes that machine
 * current until destruction.
 */
#include "tests/support/test_machine.h"

#include "tests/support/program_state.h"

namespace testing_support {

void test_host::wait_for_key() {
    if (pending_.empty())
        throw platform::host_abort{124, "test script has no key left"};
    m->push_key(pending_.front());
    pending_.pop_front();
}

fresh_machine::fresh_machine(platform::machine_config config)
    : machine_(std::make_unique<platform::machine>(host_, std::move(config))) {
    reset_program_state();
    host_.m = machine_.get();
    platform::set_current(machine_.get());
}

fresh_machine::~fresh_machine() {
    // Runs before the members are destroyed, so the current pointer does not outlive the machine.
    platform::set_current(nullptr);
}

}  // namespace testing_support
