#pragma once
// The register and tax-id screens of the tools menu: the portal settings ("Parametres CNRC"), the
// check of one register number with the whole exchange in its log ("Verifier numero CNRC"), and the
// check of one tax identifier ("Verification NIF / DGI").
#include "core/common/clock.h"
#include "core/common/user_interaction.h"
#include "core/excel/desktop_opener.h"
#include "registry/cnrc_settings.h"
#include "registry/nif_lookup.h"
#include "registry/portal_client.h"

#include <QDialog>
#include <functional>
#include <memory>
#include <optional>

class QBoxLayout;
class QCheckBox;
class QLabel;
class QProgressBar;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace vorta::registry::ui {

inline constexpr auto kStoredPasswordKept = "(mot de passe enregistré : laisser vide pour le garder)";
inline constexpr auto kPasswordForSuperAdmin =
    "Seul le super administrateur peut remplacer le mot de passe CNRC.";

class BatchProgress;

// Where the screens find the list database, the key of the protected password and the services.
struct RegistryEnv
{
    db::Database* list = nullptr;
    db::Transaction* listTr = nullptr;
    UserInteraction* ui = nullptr;
    QString keyFile;                        // the owner-only key of the installation
    NifServiceOptions nif;                  // the tax-id page, unless the list database holds its address
    QString caFile;                         // an extra authority the portal client trusts (tests)
    std::function<int(QDialog&)> runModal;  // how a screen opens another one
    const Clock* clock = nullptr;           // the day of the proof folders; the system's when null
    QString programFolder;                  // the wilaya alias file
    excel::DesktopOpener* opener = nullptr; // opens a result workbook; the desktop's when null
    // The file dialogs of the workbook checks (tests answer them); QFileDialog when empty.
    std::function<QString(QWidget*, const QString& proposed)> askSourceFile;
    std::function<QString(QWidget*, const QString& proposed)> askOutputFile;
    // The browser of the proof images; found on the machine when empty.
    std::optional<QString> browser;
    // Whether the logged-in user is a super-administrator, the one who may replace the portal
    // password; nobody when empty.
    std::function<bool()> isSuperAdmin;
};

class TCNRC_PARAMETRES_FRM : public QDialog
{
    Q_OBJECT
public:
    TCNRC_PARAMETRES_FRM(const RegistryEnv& env, QWidget* parent = nullptr);
    QLineEdit* edtLoginUrl;
    QLineEdit* edtUser;
    QLineEdit* edtPassword;
    QCheckBox* chkAfficher;
    QRadioButton* rgBloc1Wilaya;
    QRadioButton* rgBloc1Secondaire;
    QLineEdit* edtNifUrl; // blank: the tax-id page's usual address
    QPushButton* btnValider;
    QPushButton* btnAnnuler;
public slots:
    void FormShow();
    void btnValiderClick();

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;

private:
    bool databaseReady();
    bool mayReplacePassword() const { return m_env.isSuperAdmin && m_env.isSuperAdmin(); }
    RegistryEnv m_env;
    bool m_passwordStored = false; // the list database holds one: an empty box keeps it
};

class TCNRC_VERIFIER_FRM : public QDialog
{
    Q_OBJECT
public:
    TCNRC_VERIFIER_FRM(const RegistryEnv& env, QWidget* parent = nullptr);
    QLineEdit* edtRc;
    QPushButton* btnVerifier;
    QPushButton* btnFermer;
    QPlainTextEdit* memResult;
    PortalClient& client() { return *FClient; }
public slots:
    void btnVerifierClick();

private:
    bool loadSettings();
    void addLine(const QString& line);
    RegistryEnv m_env;
    std::unique_ptr<PortalClient> FClient;
    CnrcSettings m_settings;
};

class TtsNif : public QDialog
{
    Q_OBJECT
public:
    TtsNif(const RegistryEnv& env, QWidget* parent = nullptr);
    QLineEdit* edtNifNumber;
    QPushButton* btnVerifyNif;
    QPlainTextEdit* memNifResult;
    QLineEdit* edtNifInput;
    QPushButton* btnBrowseNifInput;
    QLineEdit* edtNifOutput;
    QPushButton* btnBrowseNifOutput;
    QLineEdit* edtNifColumn;
    QLineEdit* edtNifDelay;
    QPushButton* btnProcessNifExcel;
    QPushButton* btnStopNifExcel;
    QCheckBox* chkSaveNifProofs;
    QProgressBar* pbNifProgress;
    QLabel* lblNifProgress;
    QPlainTextEdit* memNifExcelLog;
    QLabel* lblNifProofPreview;
    QLabel* imgNifProofPreview;
public slots:
    void btnVerifyNifClick();
    void btnBrowseNifInputClick();
    void btnBrowseNifOutputClick();
    void btnProcessNifExcelClick();
    void AddNifLogLine(const QString& text);
    void ShowProofPreview(const QString& path);

protected:
    void reject() override;

private:
    RegistryEnv m_env;
    // The workbook part of the screen (its own file, with the register workbook check).
    void buildWorkbookSection(QBoxLayout* layout);
    BatchProgress* m_progress = nullptr;
};

// The browser the proof captures of this environment use.
QString proofBrowser(const RegistryEnv& env);
// Today for the proof folders.
QDate batchToday(const RegistryEnv& env);
// Opens a result workbook through the environment's opener; false when it could not be opened.
bool openResultWorkbook(const RegistryEnv& env, const QString& path);

// The tax-id page of the environment: its address from the settings of the list database when one is
// stored there.
NifServiceOptions nifService(const RegistryEnv& env);

// The settings loader as the checks call it, offering the settings screen once when it fails.
CnrcSettingsLoad loadOrAskCnrcSettings(const RegistryEnv& env, QWidget* parent);

} // namespace vorta::registry::ui
