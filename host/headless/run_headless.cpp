/*
 * Settles the stick model, the script and the outputs in that order, each refusal ending the run
 * with its code before a host exists, then plays the script on a headless host.
 */
#include <cstdio>
#include <optional>
#include <utility>

#include "host/common/launch.h"
#include "host/common/script.h"
#include "host/common/stop_signal.h"
#include "host/headless/headless_host.h"
#include "host/sticks/stick_models.h"

namespace host {

int run_headless(const launch_options& options, run_streams streams) {
    const stick_model* model = chosen_stick_model(options, streams.err);
    if (model == nullptr)
        return exit_usage;
    std::optional<script> played;
    if (int refused = load_played_script(options, played, streams.err))
        return refused;
    if (int refused = check_outputs(options, played ? &*played : nullptr, streams.err))
        return refused;
    // With no script an empty one is played. check_outputs has to come before this move, since it
    // reads the script inside `played`.
    script s = played ? std::move(*played) : script{};
    headless_host h(std::move(s), *model, options.frames, streams.err);
    // Lives until run_program has returned, so it also spans the closing steps there.
    stop_signal_scope signals;
    return run_program(options, h, streams);
}

}  // namespace host
