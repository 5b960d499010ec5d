// TESTMAN.EXE and TESTM201.EXE: the tester itself.
#include "app/TestManette.h"
#include "dos_machine.h"

void dos::program_main() {
    TestManette::Programme();
}
