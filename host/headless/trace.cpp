/*
 * Turns the driver's global joystick state into JSON lines and writes them out while the driver
 * runs. A trace_writer sets itself as the platform's probe for as long as it lives; each event
 * reaches on_probe, which builds a sample line or a configuration line from PortJeu's globals and
 * the machine's times. The order of the fields is simply the order of the appending calls.
 */
#include "host/headless/trace.h"

#include "joystick/PortJeu.h"

namespace host {

namespace {

void add_number(std::string& s, long long v) {
    s += std::to_string(v);
}

// The driver's arrays are read from 1, so k runs from 1 to 4 and element 0 is left out. `field`
// picks the member, giving for instance ,"Brut":[12,0,7,0]. The leading comma means that the
// object must already hold a field.
template <typename F>
void add_axis_array(std::string& s, const char* name, F field) {
    s += ",\"";
    s += name;
    s += "\":[";
    for (std::size_t k = 1; k <= 4; ++k) {
        if (k > 1)
            s += ',';
        add_number(s, field(PortJeu::EtatManette.Axes[k]));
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

std::string trace_sample_line(const platform::machine& m) {
    const PortJeu::EtatManetteT& e = PortJeu::EtatManette;
    std::uint64_t t_us = m.game_port().trigger_us;
    std::string s;
    s.reserve(512);
    s += "{\"frame\":";
    s += std::to_string(platform::frame_at_us(t_us));
    s += ",\"us\":";
    s += std::to_string(t_us);
    add_field(s, "TypeManette", e.TypeManette);
    add_field(s, "NbAxes", e.NbAxes);
    add_field(s, "MasqueAxes", PortJeu::MasqueAxes);
    add_field(s, "OctetPort", PortJeu::OctetPort);
    add_axis_array(s, "Brut", [](const PortJeu::Axe& a) { return a.Brut; });
    add_axis_array(s, "Mini", [](const PortJeu::Axe& a) { return a.Mini; });
    add_axis_array(s, "Maxi", [](const PortJeu::Axe& a) { return a.Maxi; });
    add_axis_array(s, "Etendue", [](const PortJeu::Axe& a) { return a.Etendue; });
    add_axis_array(s, "Valeur", [](const PortJeu::Axe& a) { return a.Valeur; });
    add_axis_array(s, "Echelle", [](const PortJeu::Axe& a) { return a.Echelle; });
    add_axis_array(s, "ZoneMorte", [](const PortJeu::Axe& a) { return a.ZoneMorte; });
    add_field(s, "NbBoutons", e.NbBoutons);
    s += ",\"Boutons\":[";
    for (std::size_t k = 1; k <= 8; ++k) {
        if (k > 1)
            s += ',';
        add_number(s, e.Boutons[k]);
    }
    // `s += ']'` yields `s` itself, so the bracket closes Boutons before add_field appends its
    // comma and name.
    add_field(s += ']', "NbPov", e.NbPov);
    add_field(s, "ModePov", e.ModePov);
    s += ",\"Pov\":[";
    for (std::size_t k = 1; k <= 2; ++k) {
        if (k > 1)
            s += ',';
        s += '[';
        add_number(s, e.Pov[k].X);
        s += ',';
        add_number(s, e.Pov[k].Y);
        s += ']';
    }
    s += ']';
    add_field(s, "PasPov", e.PasPov);
    s += "}\n";
    return s;
}

std::string trace_configure_line(platform::machine& m) {
    // ConfigureManette sets the scale and dead zone of every axis it processes,
    // so axis 1 always carries the values just given.
    const PortJeu::Axe& a = PortJeu::EtatManette.Axes[1];
    // Stamped with the host's present time, whereas a sample line takes the time of the port
    // trigger.
    return "{\"frame\":" + std::to_string(platform::frame_at_us(m.host_side().now_us())) +
           ",\"ConfigureManette\":[" + std::to_string(PortJeu::EtatManette.TypeManette) + "," +
           std::to_string(a.Echelle) + "," + std::to_string(a.ZoneMorte) + "]}\n";
}

// The probe is given the raw address of this object, which is why the writer cannot be copied and
// why the destructor has to clear the probe.
trace_writer::trace_writer(platform::machine& m, std::FILE* out) : m_(m), out_(out) {
    platform::set_probe(&trace_writer::on_probe, this);
}

trace_writer::~trace_writer() {
    platform::set_probe(nullptr, nullptr);
}

// `self` is the pointer given in the constructor. Any event other than lit_manette gives a
// configuration line. A short write lowers ok_ and nothing raises it again, so one failure marks
// the whole trace while the program runs on. Output is buffered, so some failures show only when
// the file is closed.
void trace_writer::on_probe(platform::probe_event e, void* self) {
    auto* t = static_cast<trace_writer*>(self);
    std::string line = e == platform::probe_event::lit_manette ? trace_sample_line(t->m_)
                                                               : trace_configure_line(t->m_);
    if (std::fwrite(line.data(), 1, line.size(), t->out_) != line.size())
        t->ok_ = false;
}

}  // namespace host
