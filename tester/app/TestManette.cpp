// The joystick tester itself: start-up, the main loop, the type menu and the
// live display drawn over the picture "Manette" in 320x200 with 256 colours.
#include "app/TestManette.h"

#include <array>

#include "console/Clavier.h"
#include "console/EcranTexte.h"
#include "draw/Dessin.h"
#include "draw/Palette.h"
#include "draw/PoliceRom.h"
#include "errors/Erreurs.h"
#include "errors/Hexa.h"
#include "files/Fichiers.h"
#include "files/Tampon.h"
#include "joystick/PortJeu.h"
#include "pcx/ImagePCX.h"
#include "platform/platform.h"
#include "vesa/Vesa2.h"

namespace TestManette {

std::uint8_t CouleurClaire = 0;
std::uint8_t CouleurSombre = 0;
std::uint8_t DerniereTouche = 0;
std::uint8_t PixelSousCurseur = 0;
std::uint8_t LigneChoisie = 0;

namespace {

// Key codes as Clavier gives them.
constexpr std::uint8_t ToucheEntree = 0x0D;
constexpr std::uint8_t ToucheEchap = 0x1B;
constexpr std::uint8_t ToucheEspace = 0x20;
constexpr std::uint8_t ToucheR = 0x52;
constexpr std::uint8_t FlecheHaut = 0xC8;
constexpr std::uint8_t FlecheBas = 0xD0;

// The driver setting chosen in the menu and by R: values -32..32, dead zone 5.
constexpr std::uint8_t EchelleTest = 32;
constexpr std::uint8_t ZoneMorteTest = 5;

const Chaine NomImage = "Manette";

// Palette indices of the picture used as colours.
constexpr std::uint8_t CouleurMenu = 103;
constexpr std::uint8_t CouleurMarqueur = 14;
constexpr std::uint8_t CouleurLibelle = 15;
constexpr std::uint8_t CouleurFondBoutons = 79;
constexpr std::uint8_t CouleurAppuye = 14;
constexpr std::uint8_t CouleurRelache = 7;
constexpr std::uint8_t CouleurValeurs = 15;
constexpr std::uint8_t CouleurFondValeurs = 103;
constexpr std::uint8_t CouleurPiste = 2;   // the bar areas of the picture
constexpr std::uint8_t CouleurBarre = 10;  // what the bars turn them into

// Where the marker and the bars sit on the picture.
constexpr std::int16_t CentreMarqueurX = 176;
constexpr std::int16_t CentreMarqueurY = 42;
constexpr std::int16_t AncreBarreR = 37;  // axis 3, horizontal, rows 112..124
constexpr std::int16_t HautBarreR = 112;
constexpr std::int16_t AncreBarreA = 119;  // axis 4, vertical, columns 100..112
constexpr std::int16_t GaucheBarreA = 100;
constexpr std::uint16_t EpaisseurBarre = 13;

struct CouleurDac {
    std::uint8_t Rouge = 0;
    std::uint8_t Vert = 0;
    std::uint8_t Bleu = 0;
};
struct CouleursZoneT {
    CouleurDac Allumee{};
    CouleurDac Eteinte{};
};

// One palette entry per hat direction: hat 1 up, down, left, right, then hat 2.
constexpr std::array<std::uint8_t, 8> ZonesPov = {248, 249, 250, 251, 252, 253, 254, 255};
constexpr CouleursZoneT CouleursZone = {{63, 0, 0}, {30, 0, 0}};

const std::array<Chaine, 2> TexteEtat = {Chaine("non"), Chaine("OUI")};
const std::array<Chaine, 4> LibellesAxes = {Chaine("X: "), Chaine("Y: "), Chaine("R: "),
                                            Chaine("A: ")};

constexpr Chaine MessageAucuneManette =
    cp437("Aucune manette de jeu n'est connectée à l'ordinateur ...");
constexpr Chaine TitreMenu = cp437("Choisissez le type de votre manette");
constexpr Chaine TraitTitre = cp437("-----------------------------------");
constexpr Chaine TraitAide = cp437("----------------------------------------");
constexpr Chaine AideFleches = cp437("Déplacez-vous avec les touches fléchés");
constexpr Chaine AideValider = cp437("Validez avec espace ou entrée");
constexpr Chaine AideAnnuler = cp437("Annulez avec echape");
constexpr Chaine ManetteChoisie = cp437("Manette séléctionnée :");

std::int16_t Valeur(int axe) {
    return PortJeu::EtatManette.Axes[axe].Valeur;
}

void AllumeZone(std::uint8_t index, bool allume, const CouleursZoneT& couleurs) {
    const CouleurDac& c = allume ? couleurs.Allumee : couleurs.Eteinte;
    Palette::FixeCouleur(index, c.Rouge, c.Vert, c.Bleu);
}

// The box of the axis 3 bar for value v: it grows from the anchor to the right
// for positive values and to the left for negative ones. A negative start is
// deliberate: the frame is linear, so x = -63 begins near the end of the row above.
void RecolorieBarreR(std::int16_t v, std::uint8_t ancienne, std::uint8_t nouvelle) {
    if (v < 0) {
        Dessin::RecolorieRectangle(static_cast<std::int16_t>(AncreBarreR + v), HautBarreR,
                                   static_cast<std::uint16_t>(-v), EpaisseurBarre, ancienne,
                                   nouvelle);
    } else {
        Dessin::RecolorieRectangle(AncreBarreR, HautBarreR, static_cast<std::uint16_t>(v),
                                   EpaisseurBarre, ancienne, nouvelle);
    }
}

void RecolorieBarreA(std::int16_t v, std::uint8_t ancienne, std::uint8_t nouvelle) {
    if (v < 0) {
        Dessin::RecolorieRectangle(GaucheBarreA, static_cast<std::int16_t>(AncreBarreA + v),
                                   EpaisseurBarre, static_cast<std::uint16_t>(-v), ancienne,
                                   nouvelle);
    } else {
        Dessin::RecolorieRectangle(GaucheBarreA, AncreBarreA, EpaisseurBarre,
                                   static_cast<std::uint16_t>(v), ancienne, nouvelle);
    }
}

std::int16_t MarqueurX() {
    return static_cast<std::int16_t>(Valeur(1) + CentreMarqueurX);
}
std::int16_t MarqueurY() {
    return static_cast<std::int16_t>(Valeur(2) + CentreMarqueurY);
}

std::int16_t LigneMenu(std::uint8_t ligne) {
    return static_cast<std::int16_t>(50 + 8 * ligne);
}

// UpCase: only a..z change.
std::uint8_t Majuscule(std::uint8_t code) {
    return (code >= 'a' && code <= 'z') ? static_cast<std::uint8_t>(code - ('a' - 'A')) : code;
}

}  // namespace

void InitialiseModules() {
    CouleurClaire = 0;
    CouleurSombre = 0;
    DerniereTouche = 0;
    PixelSousCurseur = 0;
    LigneChoisie = 0;
    Clavier::Initialise();
    EcranTexte::Initialise();
    PoliceRom::Initialise();
    Dessin::Initialise();
    PortJeu::Initialise();
    Erreurs::Initialise();
    Fichiers::Initialise();
    Palette::Initialise();
    Tampon::Initialise();
    Hexa::Initialise();
    // The extended-memory module comes here; nothing in the program enables the
    // block writer's path that would use it, so it has nothing to set up.
    Vesa2::Initialise();
    ImagePCX::Initialise();
}

void DemarreTest() {
    if (!PortJeu::DetecteManette()) {
        // Whatever text mode DOS left stays: the display is never switched here.
        EcranTexte::EffaceConsole();
        EcranTexte::EcritLnCouleur(MessageAucuneManette, 0x0C);
        EcranTexte::ALaLigne();
        TermineProgramme(1);
    }
    Vesa2::LanceMode(320, 200, 8);
    ImagePCX::AfficheImagePCX(0, 0, NomImage);
    CouleurClaire = Palette::CouleurPlusClaire();
    CouleurSombre = Palette::CouleurPlusSombre();
    ChoixManette(PortJeu::EtatManette.TypeManette);
    PortJeu::LitManette();
    PixelSousCurseur = Dessin::LitPixel(MarqueurX(), MarqueurY());
}

void ChoixManette(std::uint8_t type) {
    LigneChoisie = type;
    Dessin::EffaceEcran(CouleurMenu);
    Dessin::EcritTexte(-1, 0, TitreMenu, CouleurClaire);
    Dessin::EcritTexte(-1, 8, TraitTitre, CouleurClaire);
    for (std::uint8_t r = 0; r < PortJeu::NomsManettes.size(); ++r)
        Dessin::EcritTexte(0, LigneMenu(r), PortJeu::NomsManettes[r], CouleurClaire);
    Dessin::RecolorieRectangle(0, LigneMenu(LigneChoisie), 320, 8, CouleurClaire, CouleurSombre);
    Dessin::EcritTexte(0, 167, TraitAide, CouleurClaire);
    Dessin::EcritTexte(0, 175, AideFleches, CouleurClaire);
    Dessin::EcritTexte(0, 183, AideValider, CouleurClaire);
    Dessin::EcritTexte(0, 191, AideAnnuler, CouleurClaire);

    do {
        DerniereTouche = Clavier::LitTouche();
        if (DerniereTouche == FlecheHaut) {
            DeplaceChoix(-1);
        } else if (DerniereTouche == FlecheBas) {
            DeplaceChoix(+1);
        }
    } while (DerniereTouche != ToucheEchap && DerniereTouche != ToucheEntree &&
             DerniereTouche != ToucheEspace);

    if (DerniereTouche != ToucheEchap)
        type = LigneChoisie;
    // An Esc that cancelled the menu must not end the main loop as well.
    DerniereTouche = 0;
    Vesa2::AttendRetourVertical();
    Dessin::RemplitRectangle(5, 11, 63, 48, CouleurFondBoutons);
    // After Esc too: the calibration always restarts.
    PortJeu::ConfigureManette(type, EchelleTest, ZoneMorteTest);
    ImagePCX::AfficheImagePCX(0, 0, NomImage);
    Dessin::EcritTexte(0, 184, ManetteChoisie, CouleurClaire);
    Dessin::EcritTexte(0, 192, PortJeu::NomsManettes[type], CouleurSombre);
}

void DeplaceChoix(std::int8_t pas) {
    int nouvelle = LigneChoisie + pas;
    if (nouvelle < 0)
        nouvelle = 0;
    if (nouvelle > 4)
        nouvelle = 4;  // the highlight never wraps round
    if (nouvelle == LigneChoisie)
        return;
    Dessin::RecolorieRectangle(0, LigneMenu(LigneChoisie), 320, 8, CouleurSombre, CouleurClaire);
    LigneChoisie = static_cast<std::uint8_t>(nouvelle);
    Dessin::RecolorieRectangle(0, LigneMenu(LigneChoisie), 320, 8, CouleurClaire, CouleurSombre);
}

void AfficheManette() {
    const auto& etat = PortJeu::EtatManette;
    Vesa2::AttendRetourVertical();

    // Take away the marker and the bars of the previous sample.
    Dessin::PosePixel(MarqueurX(), MarqueurY(), PixelSousCurseur);
    RecolorieBarreR(Valeur(3), CouleurBarre, CouleurPiste);
    RecolorieBarreA(Valeur(4), CouleurBarre, CouleurPiste);

    PortJeu::LitManette();

    if (etat.NbPov != 0) {
        AllumeZone(ZonesPov[0], etat.Pov[1].Y == -1, CouleursZone);
        AllumeZone(ZonesPov[1], etat.Pov[1].Y == +1, CouleursZone);
        AllumeZone(ZonesPov[2], etat.Pov[1].X == -1, CouleursZone);
        AllumeZone(ZonesPov[3], etat.Pov[1].X == +1, CouleursZone);
        if (etat.NbPov == 2) {
            AllumeZone(ZonesPov[4], etat.Pov[2].Y == -1, CouleursZone);
            AllumeZone(ZonesPov[5], etat.Pov[2].Y == +1, CouleursZone);
            AllumeZone(ZonesPov[6], etat.Pov[2].X == -1, CouleursZone);
            AllumeZone(ZonesPov[7], etat.Pov[2].X == +1, CouleursZone);
        }
    }

    for (std::uint8_t i = 1; i <= etat.NbBoutons; ++i) {
        auto y = static_cast<std::int16_t>(8 * i + 3);
        Dessin::EcritTexteFond(5, y, Chaine("B") + Chaine::entier(i) + Chaine(": "), CouleurLibelle,
                               CouleurFondBoutons);
        bool appuye = etat.Boutons[i] != 0;
        // Boutons[] holds 0 or 1; anything else would be a driver fault, shown as pressed.
        Dessin::EcritTexteFond(43, y, TexteEtat[appuye ? 1 : 0],
                               appuye ? CouleurAppuye : CouleurRelache, CouleurFondBoutons);
    }

    PixelSousCurseur = Dessin::LitPixel(MarqueurX(), MarqueurY());
    Dessin::PosePixel(MarqueurX(), MarqueurY(), CouleurMarqueur);
    RecolorieBarreR(Valeur(3), CouleurPiste, CouleurBarre);
    RecolorieBarreA(Valeur(4), CouleurPiste, CouleurBarre);
}

void AfficheAxes() {
    for (int i = 1; i <= 4; ++i) {
        Chaine texte = LibellesAxes[i - 1] + Chaine::entier(Valeur(i), 3);
        Dessin::EcritTexteFond(238, static_cast<std::int16_t>(100 + 8 * (i - 1)), texte,
                               CouleurValeurs, CouleurFondValeurs);
    }
}

void BouclePrincipale() {
    do {
        AfficheManette();
        AfficheAxes();
        if (Clavier::ToucheAppuyee()) {
            DerniereTouche = Majuscule(Clavier::LitTouche());
            if (DerniereTouche == ToucheEspace) {
                ChoixManette(PortJeu::EtatManette.TypeManette);
            } else if (DerniereTouche == ToucheR) {
                PortJeu::ConfigureManette(PortJeu::EtatManette.TypeManette, EchelleTest,
                                          ZoneMorteTest);
            }
        }
    } while (DerniereTouche != ToucheEchap);
}

void Programme() {
    InitialiseModules();
    DemarreTest();
    BouclePrincipale();
    Vesa2::ModeTexte();
    TermineProgramme(0);
}

}  // namespace TestManette
