#pragma once
// The register and tax-id screens of the tools menu: the portal settings ("Parametres CNRC"), the
// check of one register number with the whole exchange in its log ("Verifier numero CNRC"), and the
// check of one tax identifier ("Verification NIF / DGI").
#include "core/common/user_interaction.h"
#include "registry/cnrc_settings.h"
#include "registry/nif_lookup.h"
#include "registry/portal_client.h"

#include <QDialog>
#include <functional>
#include <memory>

class QCheckBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace vorta::registry::ui {

// Where the screens find the list database, the key of the protected password and the services.
struct RegistryEnv
{
    db::Database* list = nullptr;
    db::Transaction* listTr = nullptr;
    UserInteraction* ui = nullptr;
    QString keyFile;                         // the owner-only key of the installation
    NifServiceOptions nif;                   // the tax-id page
    QString caFile;                          // an extra authority the portal client trusts (tests)
    std::function<int(QDialog&)> runModal;   // how a screen opens another one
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
    RegistryEnv m_env;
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
public slots:
    void btnVerifyNifClick();

private:
    RegistryEnv m_env;
};

// The settings loader as the checks call it, offering the settings screen once when it fails.
CnrcSettingsLoad loadOrAskCnrcSettings(const RegistryEnv& env, QWidget* parent);

} // namespace vorta::registry::ui
