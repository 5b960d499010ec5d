// Game-port joystick driver.
//
// The PC game port at 200h (the driver uses 200h, not the usual 201h alias):
//   write any byte   fires the four one-shot timers (one per resistive axis)
//   read, bit 0..3   axis 1..4 timer still running (1), fallen (0)
//   read, bit 4..7   button 1..4 line, 0 while the button is pressed
// An axis is measured by counting how many reads of the port find its bit at 1
// after the trigger; the count grows with the potentiometer's resistance and
// with the speed of the processor, which is why each axis calibrates itself on
// the smallest and largest counts it has seen.
#include "joystick/PortJeu.h"

#include "platform/platform.h"

namespace PortJeu {

EtatManetteT EtatManette{};
std::uint8_t MasqueAxes = 0;
std::uint8_t OctetPort = 0;

const std::array<Chaine, 5> NomsManettes = {
    cp437("Manette à 2 axes et 2 boutons"),
    cp437("Manette à 2 axes et 4 boutons"),
    cp437("Manette à 4 axes et 4 boutons"),
    cp437("TrustMaster: 4 axes, 6 boutons, 2 POVs"),
    cp437("SideWinder 3D: 3 axes, 4 boutons, 1 POV"),
};

namespace {

// FFh shifted right by (8 - NbAxes): 03h for two axes, 0Fh for four.
std::uint8_t MasquePour(std::uint8_t nbAxes) {
    return static_cast<std::uint8_t>(0xFFu >> (8 - nbAxes));
}

// What one sample does after Mini or Maxi of axis i moved.
void RecalculeEtendue(std::uint8_t i) {
    Axe& a = EtatManette.Axes[i];
    a.Etendue = static_cast<std::uint16_t>(a.Maxi - a.Mini);  // 16-bit, wrapping
    if (a.Etendue == 0)
        a.Etendue = 1;
    if (EtatManette.ModePov == 1 && i == 4) {
        EtatManette.PasPov = static_cast<std::uint16_t>(a.Etendue / 5);
        if (EtatManette.PasPov == 0)
            EtatManette.PasPov = 1;
    }
}

// Step 1: time the axes. Each read adds one to the count of every axis whose
// bit is 1, so a count is the number of reads during which the axis answered.
// The time-out is tested before the mask, so the 65536th read always ends as
// a time-out. Axis 1 keeps its count on purpose: detection of a two-axis stick
// under the four-axis mask relies on it.
void ChronometreAxes() {
    MasqueInterruptions();  // no handler may stretch the counts
    DeclenchePortJeu();
    std::array<std::uint16_t, 4> comptes{};  // axes 1..4
    std::uint16_t n = 0;
    std::uint8_t b = 0;
    for (;;) {
        b = LitPortJeu();
        for (std::size_t k = 0; k < 4; ++k) {
            if ((b >> k & 1) != 0)
                ++comptes[k];
        }
        ++n;
        if (n == 0) {
            comptes[1] = comptes[2] = comptes[3] = 0;
            break;
        }
        if ((b & MasqueAxes) == 0)
            break;
    }
    AutoriseInterruptions();
    OctetPort = b;
    for (std::size_t k = 1; k <= 4; ++k)
        EtatManette.Axes[k].Brut = comptes[k - 1];
}

// Step 2: widen the calibration, scale, apply the dead zone.
void EtalonneAxes() {
    const std::uint8_t nbAxes = EtatManette.NbAxes;  // read once, before the first axis
    for (std::uint8_t i = 1; i <= nbAxes; ++i) {
        Axe& a = EtatManette.Axes[i];
        // Right after configuration both can apply: the first leaves a wrapped
        // Etendue that the second replaces at once.
        if (a.Brut < a.Mini) {
            a.Mini = a.Brut;
            RecalculeEtendue(i);
        }
        if (a.Brut > a.Maxi) {
            a.Maxi = a.Brut;
            RecalculeEtendue(i);
        }
        const std::uint32_t ecart = static_cast<std::uint16_t>(a.Brut - a.Mini);
        const std::uint32_t quotient = ecart * a.Echelle * 2u / a.Etendue;
        a.Valeur = static_cast<std::int16_t>(static_cast<std::int16_t>(quotient) - a.Echelle);
        if (-static_cast<int>(a.ZoneMorte) < a.Valeur && a.Valeur < a.ZoneMorte)
            a.Valeur = 0;
    }
}

// Type 3 reports one button or one hat direction at a time as a code on the
// four button lines: code bit 0 is port bit 4 ... code bit 3 is port bit 7.
// An entry sets one hat coordinate or one button; codes 2 and 15 set nothing,
// so a hat never shows a diagonal.
struct EffetCode {
    std::uint8_t Pov = 0;      // 1 or 2, 0: no hat
    std::int8_t X = 0, Y = 0;  // the coordinate set on that hat
    std::uint8_t Bouton = 0;   // 1..6, 0: no button
};
constexpr std::array<EffetCode, 16> TableCodes = {{
    {1, 0, -1, 0},  // 0: lines 4, 5, 6, 7 low
    {2, 0, -1, 0},  // 1: 5, 6, 7
    {0, 0, 0, 0},   // 2: 4, 6, 7
    {2, -1, 0, 0},  // 3: 6, 7
    {1, +1, 0, 0},  // 4: 4, 5, 7
    {2, +1, 0, 0},  // 5: 5, 7
    {0, 0, 0, 6},   // 6: 4, 7
    {0, 0, 0, 4},   // 7: 7
    {1, 0, +1, 0},  // 8: 4, 5, 6
    {2, 0, +1, 0},  // 9: 5, 6
    {0, 0, 0, 5},   // 10: 4, 6
    {0, 0, 0, 3},   // 11: 6
    {1, -1, 0, 0},  // 12: 4, 5
    {0, 0, 0, 2},   // 13: 5
    {0, 0, 0, 1},   // 14: 4
    {0, 0, 0, 0},   // 15: none, all released
}};

void DecodeCodeBoutons() {
    EtatManette.Boutons.fill(0);
    EtatManette.Pov[1] = PositionPov{};
    EtatManette.Pov[2] = PositionPov{};
    const EffetCode& e = TableCodes[OctetPort >> 4];
    if (e.Pov != 0)
        EtatManette.Pov[e.Pov] = PositionPov{e.X, e.Y};
    if (e.Bouton != 0)
        EtatManette.Boutons[e.Bouton] = 1;
}

// Type 4 puts its hat on axis 4: five bands of PasPov counts from Mini, the
// top of the range (centred) falling in band 5 or above.
constexpr std::array<PositionPov, 4> PovParBande = {{
    {0, -1},  // band 0: up
    {+1, 0},  // 1: right
    {0, +1},  // 2: down
    {-1, 0},  // 3: left
}};

void DecodeBandesAxe4() {
    const Axe& a = EtatManette.Axes[4];
    const std::uint16_t bande = static_cast<std::uint16_t>(
        static_cast<std::uint16_t>(a.Brut - a.Mini) / EtatManette.PasPov);
    EtatManette.Pov[1] = bande < PovParBande.size() ? PovParBande[bande] : PositionPov{};
}

// What the driver holds, as the host is told of it (for traces).
platform::driver_state driver_state_now() {
    platform::driver_state s;
    s.type = EtatManette.TypeManette;
    s.axes = EtatManette.NbAxes;
    s.axis_mask = MasqueAxes;
    s.port_byte = OctetPort;
    for (std::size_t k = 0; k < 4; ++k) {
        const Axe& a = EtatManette.Axes[k + 1];
        s.axis[k] = {a.Brut, a.Mini, a.Maxi, a.Etendue, a.Valeur, a.Echelle, a.ZoneMorte};
    }
    s.buttons = EtatManette.NbBoutons;
    for (std::size_t k = 0; k < 8; ++k)
        s.button[k] = EtatManette.Boutons[k + 1];
    s.hats = EtatManette.NbPov;
    s.hat_mode = EtatManette.ModePov;
    for (std::size_t k = 0; k < 2; ++k)
        s.hat[k] = {EtatManette.Pov[k + 1].X, EtatManette.Pov[k + 1].Y};
    s.hat_step = EtatManette.PasPov;
    return s;
}

}  // namespace

void Initialise() {
    EtatManette = EtatManetteT{};
    MasqueAxes = 0;
    OctetPort = 0;
    ConfigureManette(2, 100, 20);
}

void LitManette() {
    ChronometreAxes();
    EtalonneAxes();
    if (EtatManette.ModePov == 2) {
        DecodeCodeBoutons();
    } else if (EtatManette.ModePov == 1) {
        DecodeBandesAxe4();
    }
    if (EtatManette.TypeManette != 3) {
        for (std::uint8_t k = 1; k <= 4; ++k)
            EtatManette.Boutons[k] = (OctetPort & (1u << (k + 3))) == 0 ? 1 : 0;
    }
    platform::driver_sampled(driver_state_now());
}

void ConfigureManette(std::uint8_t type, std::uint8_t echelle, std::uint8_t zoneMorte) {
    EtatManette.TypeManette = type;
    EtatManette.NbBoutons = 2;
    EtatManette.NbAxes = 2;
    EtatManette.NbPov = 0;
    EtatManette.ModePov = 0;
    switch (type) {
        case 1:
            EtatManette.NbBoutons = 4;
            break;
        case 2:
            EtatManette.NbAxes = 4;
            EtatManette.NbBoutons = 4;
            break;
        case 3:
            EtatManette.NbAxes = 4;
            EtatManette.NbBoutons = 6;
            EtatManette.NbPov = 2;
            EtatManette.ModePov = 2;
            break;
        case 4:
            EtatManette.NbAxes = 4;
            EtatManette.NbBoutons = 4;
            EtatManette.NbPov = 1;
            EtatManette.ModePov = 1;
            break;
        default:
            break;
    }
    MasqueAxes = MasquePour(EtatManette.NbAxes);
    for (std::uint8_t i = 1; i <= EtatManette.NbAxes; ++i) {
        Axe& a = EtatManette.Axes[i];
        a.Mini = 0xFFFF;
        a.Maxi = 1;
        a.Etendue = 1;
        a.Echelle = echelle;
        a.ZoneMorte = zoneMorte;
    }
    platform::driver_configured(driver_state_now());
}

bool DetecteManette() {
    const std::uint8_t nbAxes = EtatManette.NbAxes;
    EtatManette.NbAxes = 4;
    MasqueAxes = 0x0F;
    LitManette();
    std::uint32_t somme = 0;
    for (std::uint8_t i = 1; i <= 4; ++i)
        somme += EtatManette.Axes[i].Brut;
    EtatManette.NbAxes = nbAxes;
    MasqueAxes = MasquePour(nbAxes);
    return somme != 0;
}

}  // namespace PortJeu
