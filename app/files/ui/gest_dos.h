#pragma once
// TGEST_DOS, caption "Gestion des dossiers": the company files of the logged-in user. Mode 1 manages
// and opens them; modes 2 and 3 choose a company file for the third-party and article screens.
#include "app/files/backup_service.h"
#include "app/files/company_files.h"

#include <QDialog>
#include <functional>
#include <memory>

class QLineEdit;
class QMenu;
class QPushButton;
class QTableView;

namespace vorta {
class DialogRunner;
namespace data {
class DatasetModel;
}
namespace registry {
class RegisterClient;
}
namespace report {
class ReportRunner;
}
} // namespace vorta

namespace vorta::files {

class TGEST_DOS : public QDialog
{
    Q_OBJECT
public:
    enum Mode { Manage = 1, ChooseForThirdParties = 2, ChooseForArticles = 3 };

    struct Hooks
    {
        DialogRunner& dialogs;
        // Mode 1: opens the company file of this ID_DOS (false when it failed, the failure shown).
        std::function<bool(qint64)> open;
        // Modes 2 and 3: the tag of the caller's import button (1 closed, 2 chosen, 3 empty list).
        std::function<void(int)> setImportTag;
        // The login dialog in mode 1 before a deletion: true when a user and password were confirmed.
        std::function<bool()> reauthenticate;
        // The report project holding "LISTE_DOS" (a folder of layouts or one file).
        QString reportProject;
        // The register portal for the identity form; null: an installation without portal settings.
        registry::RegisterClient* registerClient = nullptr;
    };

    TGEST_DOS(FilesEnv env, Hooks hooks, int mode, QWidget* parent = nullptr);
    ~TGEST_DOS() override;

    int mode() const { return m_mode; }
    CompanyFiles& files() { return m_files; }

    QTableView* DBGrid1 = nullptr;
    QLineEdit* Nom = nullptr;
    QLineEdit* code = nullptr;
    QLineEdit* dup = nullptr;
    QPushButton* Ouvrir = nullptr;
    QPushButton* ajouter = nullptr;
    QPushButton* modifier = nullptr;
    QPushButton* supprimer = nullptr;
    QPushButton* dupliquer = nullptr;
    QPushButton* imprimer = nullptr;
    QPushButton* BitBtn5 = nullptr; // "&Fermer"
    QMenu* PopupMenu1 = nullptr;

    void FormShow();
    void OuvrirClick();
    void ajouterClick();
    void modifierClick();
    void supprimerClick();
    void dupliquerClick();
    void imprimerClick();
    void BitBtn5Click();
    void NomChange();
    void codeChange();
    void riparcode1Click(); // "Tri par code"
    void riparcode2Click(); // "Tri par dénomination"
    void Exercices1Click();
    void Mettrejourlabasededonnes1Click();
    void RestaurerlAutoSauvegarde1Click();

    // The restore of the chosen automatic backup over the current company's default year.
    void restoreAutoBackup(const QString& backupFile);
    // Runs "LISTE_DOS" with its title to `destination` (the preview for the print button).
    void printList(const std::function<void(report::ReportRunner&, const QString& layout)>& destination);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void showIdentity(bool creating);
    void selectCurrent();

    FilesEnv m_env;
    Hooks m_hooks;
    int m_mode;
    CompanyFiles m_files;
    vorta::data::DatasetModel* m_model = nullptr;
    bool m_shown = false;
};

} // namespace vorta::files
