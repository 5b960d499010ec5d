// Opening files with a default extension, and the French texts of DOS errors.
#pragma once

#include <cstdint>

#include "platform/chaine.h"
#include "platform/platform.h"

namespace Fichiers {

void Initialise();  // nothing to do
void AjouteExtension(Chaine& nom, Chaine extension);
std::uint8_t OuvreFichier(Fichier& fichier, std::uint8_t mode, Chaine& nom, Chaine extension);
Chaine TexteErreurDos(std::uint8_t code);
void VerifieFichier(std::uint8_t code, Chaine contexte, Chaine nom);

}  // namespace Fichiers
