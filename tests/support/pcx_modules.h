// The modules that a picture display goes through, initialised in the
// tester's order, for the programs that show pictures without the tester
// around them (pcxshow, the fuzzer). The emulated PC must be current.
#pragma once

#include "console/EcranTexte.h"
#include "draw/Palette.h"
#include "errors/Erreurs.h"
#include "files/Fichiers.h"
#include "files/Tampon.h"
#include "pcx/ImagePCX.h"
#include "vesa/Vesa2.h"

namespace testing_support {

inline void initialise_pcx_modules() {
    EcranTexte::Initialise();
    Erreurs::Initialise();
    Fichiers::Initialise();
    Palette::Initialise();
    Tampon::Initialise();
    Vesa2::Initialise();
    ImagePCX::Initialise();
}

}  // namespace testing_support
