// The trace of what the driver sees: one JSON object a line, written after
// every joystick sample and every configuration. Integers only, so the same
// run gives the same bytes everywhere.
//
// After a sample (T: virtual time of the port trigger in microseconds, F its frame):
//   {"frame":F,"us":T,"TypeManette":..,"NbAxes":..,"MasqueAxes":..,"OctetPort":..,
//    "Brut":[4],"Mini":[4],"Maxi":[4],"Etendue":[4],"Valeur":[4],"Echelle":[4],
//    "ZoneMorte":[4],"NbBoutons":..,"Boutons":[8],"NbPov":..,"ModePov":..,
//    "Pov":[[x,y],[x,y]],"PasPov":..}
// After a configuration (F: the frame at that moment):
//   {"frame":F,"ConfigureManette":[type,echelle,zoneMorte]}
#pragma once

#include <cstdio>
#include <string>

#include "platform/machine.h"
#include "platform/platform.h"

namespace host {

// The JSON lines for the driver's current state.
std::string trace_sample_line(const platform::machine& m);
std::string trace_configure_line(platform::machine& m);

// Listens to the driver's probe while it lives and writes to `out` (not owned).
class trace_writer {
  public:
    trace_writer(platform::machine& m, std::FILE* out);
    ~trace_writer();
    trace_writer(const trace_writer&) = delete;
    trace_writer& operator=(const trace_writer&) = delete;

    // False if a write failed so far.
    bool ok() const { return ok_; }

  private:
    static void on_probe(platform::probe_event e, void* self);
    platform::machine& m_;
    std::FILE* out_;
    bool ok_ = true;
};

}  // namespace host
