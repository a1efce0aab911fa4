// The French texts of the shell services' failures.
#include "plugins/plugin_error.h"

#include <utility>

namespace varelix::plugins {

namespace {

// The views point at string literals and stay valid for the whole run. Texts ending in " : "
// expect a detail after them; the two about a missing update are complete sentences, so a detail
// would be glued straight onto them.
std::string_view prefix_of(PluginError code) {
    switch (code) {
    case PluginError::NotAvailable: return "service non disponible sur cette plateforme : ";
    case PluginError::NotAbsolute: return "chemin non absolu : ";
    case PluginError::OutsideScope: return "accès refusé : chemin hors de la portée des fichiers : ";
    case PluginError::FileSystem: return "opération sur le fichier impossible : ";
    case PluginError::InvalidPath: return "chemin invalide : ";
    case PluginError::UnknownDirectory: return "dossier inconnu : ";
    case PluginError::Dialog: return "boîte de dialogue impossible : ";
    case PluginError::Notification: return "notification impossible : ";
    case PluginError::InvalidEvent: return "nom d'événement invalide : ";
    case PluginError::Network: return "téléchargement impossible : ";
    case PluginError::BadManifest: return "manifeste de mise à jour invalide : ";
    case PluginError::BadSignature: return "signature de la mise à jour refusée : ";
    case PluginError::NoPendingUpdate: return "aucune mise à jour à télécharger";
    case PluginError::NotDownloaded: return "aucune mise à jour téléchargée et vérifiée";
    case PluginError::Install: return "installation de la mise à jour impossible : ";
    case PluginError::Restart: return "redémarrage impossible : ";
    case PluginError::Window: return "fenêtre impossible : ";
    case PluginError::Internal: return "erreur interne du service : ";
    }
    // The switch has no default and names every enumerator. A new PluginError needs its case
    // above, since reaching this line is undefined behaviour.
    std::unreachable();
}

} // namespace

std::string PluginFailure::text() const {
    // For example, InvalidPath with the detail "chemin vide" reads "chemin invalide : chemin
    // vide".
    return std::string(prefix_of(code)) + detail;
}

std::string not_available_text(std::string_view key) {
    return PluginFailure{PluginError::NotAvailable, std::string(key)}.text();
}

} // namespace varelix::plugins
