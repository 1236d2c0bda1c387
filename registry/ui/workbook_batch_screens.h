#pragma once
// The workbook checks of the tools menu: "Valider Fichier N° R.C." (every register number of a
// workbook looked up at the portal) and the workbook part of "Verification NIF / DGI". Both run on
// the window's thread and keep it live between rows: the log, the progress and the stop button
// answer while a run goes.
#include "registry/ui/cnrc_screens.h"
#include "registry/wilaya_aliases.h"
#include "registry/workbook_batch.h"

#include <QDialog>
#include <QLabel>
#include <QProgressBar>

class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace vorta::registry::ui {

// The progress, the stop request and the live pause of a run.
class BatchProgress : public QObject
{
    Q_OBJECT
public:
    BatchProgress(QLabel* label, QProgressBar* bar, QPushButton* stop, QString format);
    void start();
    void finish();
    void set(int done, int total);
    // Waits `ms` milliseconds while the window keeps answering (the stop button among others).
    void pause(int ms);
    bool stopRequested() const { return m_stop; }
    bool running() const { return m_running; }
    void requestStop();

private:
    QLabel* m_label;
    QProgressBar* m_bar;
    QPushButton* m_stopButton;
    QString m_format; // "%1 / %2" with its prefix
    bool m_stop = false;
    bool m_running = false;
};

class TfrmCnrcRcExcelNormalizer : public QDialog
{
    Q_OBJECT
public:
    TfrmCnrcRcExcelNormalizer(const RegistryEnv& env, QWidget* parent = nullptr);
    QLineEdit* edtInput;
    QPushButton* btnBrowseInput;
    QLineEdit* edtOutput;
    QPushButton* btnBrowseOutput;
    QLineEdit* edtRcColumn;
    QPushButton* btnProcess;
    QPushButton* btnStop;
    QPushButton* btnClearLog;
    QPlainTextEdit* memLog;
    QLabel* lblProgress;
    QProgressBar* pbProgress;
    QLineEdit* edtLoginUrl;     // hidden: filled from the settings
    QLineEdit* edtWilayaColumn; // hidden
    QLineEdit* edtDelayMs;      // hidden
    PortalClient& client() { return *FClient; }
public slots:
    void btnBrowseInputClick();
    void btnBrowseOutputClick();
    void btnProcessClick();
    void btnClearLogClick();
    void AddLogLine(const QString& text);

protected:
    void reject() override;

private:
    bool ValidateBatchInputs();
    bool EnsureCnrcSettings();
    RegistryEnv m_env;
    std::unique_ptr<PortalClient> FClient;
    WilayaAliases FWilayaAliases;
    CnrcSettings m_settings;
    BatchProgress* m_progress;
};

} // namespace vorta::registry::ui
