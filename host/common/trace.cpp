/*
 * Builds each trace line by hand as a JSON string, then writes it with one fwrite. The helpers
 * append to a shared string in output order, so the order of the calls is the order of the fields.
 * The writer remembers its first failure and drops every line after it.
 */
#include "host/common/trace.h"

#include <cerrno>

#include "platform/host.h"

namespace host {

namespace {

void add_number(std::string& s, long long v) {
    s += std::to_string(v);
}

// The field is picked by a callable, so one loop serves every per-axis array. The leading comma
// means an earlier field must already be in the object.
template <typename F>
void add_axis_array(std::string& s, const platform::driver_state& d, const char* name, F field) {
    s += ",\"";
    s += name;
    s += "\":[";
    for (std::size_t k = 0; k < 4; ++k) {
        if (k > 0)
            s += ',';
        add_number(s, field(d.axis[k]));
    }
    s += ']';
}

void add_field(std::string& s, const char* name, long long v) {
    s += ",\"";
    s += name;
    s += "\":";
    add_number(s, v);
}

}  // namespace

// The frame number is derived from t_us, so the two times in a line cannot disagree.
std::string trace_sample_line(const platform::driver_state& d, std::uint64_t t_us) {
    std::string s;
    s.reserve(512);
    s += "{\"frame\":";
    s += std::to_string(platform::frame_at_us(t_us));
    s += ",\"us\":";
    s += std::to_string(t_us);
    add_field(s, "TypeManette", d.type);
    add_field(s, "NbAxes", d.axes);
    add_field(s, "MasqueAxes", d.axis_mask);
    add_field(s, "OctetPort", d.port_byte);
    using axis = platform::driver_axis;
    add_axis_array(s, d, "Brut", [](const axis& a) { return a.raw; });
    add_axis_array(s, d, "Mini", [](const axis& a) { return a.min; });
    add_axis_array(s, d, "Maxi", [](const axis& a) { return a.max; });
    add_axis_array(s, d, "Etendue", [](const axis& a) { return a.span; });
    add_axis_array(s, d, "Valeur", [](const axis& a) { return a.value; });
    add_axis_array(s, d, "Echelle", [](const axis& a) { return a.scale; });
    add_axis_array(s, d, "ZoneMorte", [](const axis& a) { return a.dead_zone; });
    add_field(s, "NbBoutons", d.buttons);
    s += ",\"Boutons\":[";
    for (std::size_t k = 0; k < 8; ++k) {
        if (k > 0)
            s += ',';
        add_number(s, d.button[k]);
    }
    // The argument s += ']' is evaluated before add_field runs, so the Boutons array is closed
    // before the comma of the next field is appended.
    add_field(s += ']', "NbPov", d.hats);
    add_field(s, "ModePov", d.hat_mode);
    s += ",\"Pov\":[";
    for (std::size_t k = 0; k < 2; ++k) {
        if (k > 0)
            s += ',';
        s += '[';
        add_number(s, d.hat[k][0]);
        s += ',';
        add_number(s, d.hat[k][1]);
        s += ']';
    }
    s += ']';
    add_field(s, "PasPov", d.hat_step);
    s += "}\n";
    return s;
}

std::string trace_configure_line(const platform::driver_state& d, std::uint64_t now_us) {
    // ConfigureManette sets the scale and dead zone of every axis it processes,
    // so axis 1 always carries the values just given.
    const platform::driver_axis& a = d.axis[0];
    return "{\"frame\":" + std::to_string(platform::frame_at_us(now_us)) +
           ",\"ConfigureManette\":[" + std::to_string(d.type) + "," + std::to_string(a.scale) +
           "," + std::to_string(a.dead_zone) + "]}\n";
}

void trace_writer::write(const std::string& line) {
    if (!ok_)
        return;  // the trace is lost already: no more lines after a gap
    // Cleared first so that an old errno is not taken for this write's. A short write that sets
    // none is recorded as EIO, which keeps error_number() nonzero after a failure.
    errno = 0;
    if (std::fwrite(line.data(), 1, line.size(), out_) != line.size()) {
        ok_ = false;
        errno_ = errno != 0 ? errno : EIO;
    }
}

}  // namespace host
