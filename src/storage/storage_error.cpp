// Kinds and texts of StorageError.
#include "storage/storage_error.h"

#include <string>
#include <utility>

namespace varelix {

// Turns each StorageError into an AppError carrying a kind and a French text. What the user can
// correct, such as a bad path or a wrong choice of folder, becomes invalid_input; the four
// failures met while moving the data, from CopyFailed to CopyNotVerified, become internal. Cases
// without a placeholder ignore both arguments, and a missing argument leaves an empty gap in the
// text rather than failing.
AppError storage_error(StorageError error, std::string_view first, std::string_view second) {
    // Owned strings are needed because the texts are joined with +, which std::string offers with
    // literals.
    std::string const a(first);
    std::string const b(second);
    // There is no default case, so a compiler with switch warnings on can point out an enumerator
    // that has no text.
    switch (error) {
    case StorageError::PointerNotAbsolute: return AppError::invalid_input("Le chemin doit être absolu");
    // With first = "/mnt/x" the text starts "Le dossier /mnt/x n'existe pas".
    case StorageError::PointerNotAFolder:
        return AppError::invalid_input("Le dossier " + a +
                                       " n'existe pas (ou n'est pas un dossier). Branchez le volume ou vérifiez le "
                                       "chemin.");
    case StorageError::AlreadyDefault:
        return AppError::invalid_input("Déjà sur le dossier par défaut — rien à réinitialiser");
    case StorageError::NothingToClean:
        return AppError::invalid_input("Pas de résidus à nettoyer : vous êtes sur le dossier par défaut");
    case StorageError::DefaultIsCurrent:
        return AppError::invalid_input("default_dir == current_dir, impossible : appartient à l'invariant is_custom");
    case StorageError::NewPathNotAbsolute: return AppError::invalid_input("Le nouveau chemin doit être absolu");
    case StorageError::SameFolder: return AppError::invalid_input("Le nouveau chemin est identique au chemin actuel");
    case StorageError::NewInsideCurrent:
        return AppError::invalid_input("Le nouveau chemin ne peut pas être à l'intérieur du chemin actuel");
    case StorageError::CurrentInsideNew:
        return AppError::invalid_input("Le chemin actuel ne peut pas être à l'intérieur du nouveau chemin");
    case StorageError::TargetNotCreated: return AppError::invalid_input("Impossible de créer le dossier cible : " + a);
    case StorageError::TargetNotAFolder:
        return AppError::invalid_input("Le nouveau chemin existe mais n'est pas un dossier");
    case StorageError::TargetNotWritable:
        return AppError::invalid_input("Impossible d'écrire dans le dossier cible : " + a);
    case StorageError::TargetHoldsData:
        return AppError::invalid_input("Le dossier cible contient déjà une base VARELIX. Choisissez un dossier vide.");
    // The one case using both arguments, so their order matters: "auth" and "No space left on
    // device" give "Échec lors de la copie de auth : No space left on device".
    case StorageError::CopyFailed: return AppError::internal("Échec lors de la copie de " + a + " : " + b);
    case StorageError::DatabaseStillInUse:
        return AppError::internal("La base est encore utilisée : déplacement annulé, réessayez");
    case StorageError::DatabaseNotCheckpointed:
        return AppError::internal("Impossible de finaliser le journal de la base avant le déplacement : " + a);
    case StorageError::CopyNotVerified:
        return AppError::internal("La copie de la base ne s'ouvre pas ou est endommagée : " + a);
    }
    // Each case returns, so control gets here only with a value outside the enumerators, which is
    // undefined behaviour. A new enumerator must get its case above.
    std::unreachable();
}

} // namespace varelix
