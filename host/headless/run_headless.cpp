#include <cstdio>
#include <utility>

#include "host/common/launch.h"
#include "host/common/quoted.h"
#include "host/common/script.h"
#include "host/common/stop_signal.h"
#include "host/headless/headless_host.h"
#include "host/sticks/stick_models.h"

namespace host {

int run_headless(const launch_options& options, run_streams streams) {
    const stick_model* model = find_stick_model(options.stick);
    if (model == nullptr) {
        std::fprintf(streams.err, "testmanette: --stick: unknown model %s\n",
                     host::quoted(options.stick).c_str());
        return exit_usage;
    }
    script s;
    if (!options.script.empty()) {
        try {
            s = load_script(options.script, options.output_folder);
        } catch (const script_error& e) {
            std::fprintf(streams.err, "%s\n", e.what());
            return exit_usage;
        }
    }
    if (int refused = check_outputs(options, options.script.empty() ? nullptr : &s, streams.err))
        return refused;
    headless_host h(std::move(s), *model, options.frames, streams.err);
    stop_signal_scope signals;
    return run_program(options, h, streams);
}

}  // namespace host
