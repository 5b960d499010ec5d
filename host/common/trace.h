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

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/platform.h"

namespace host {

// The JSON lines for what the driver handed over.
std::string trace_sample_line(const platform::driver_state& s, std::uint64_t trigger_us);
std::string trace_configure_line(const platform::driver_state& s, std::uint64_t now_us);

// Writes the lines to `out` (not owned) as the host is told of the driver's events.
class trace_writer {
  public:
    explicit trace_writer(std::FILE* out) : out_(out) {}
    trace_writer(const trace_writer&) = delete;
    trace_writer& operator=(const trace_writer&) = delete;

    void sampled(const platform::driver_state& s, std::uint64_t trigger_us) {
        write(trace_sample_line(s, trigger_us));
    }
    void configured(const platform::driver_state& s, std::uint64_t now_us) {
        write(trace_configure_line(s, now_us));
    }
    // False if a write failed so far; the errno of the first failure.
    bool ok() const { return ok_; }
    int error_number() const { return errno_; }

  private:
    void write(const std::string& line);
    std::FILE* out_;
    bool ok_ = true;
    int errno_ = 0;
};

}  // namespace host
