#pragma once
// The windows of the register lookup on third parties: the check list of the values to apply, the
// progress window of the bulk update, its report, the viewers' tables, and the tax-id check window
// ("Vérification N.I.F.") the third party screen opens on its NIF.
#include "registry/register_dialogs.h"
#include "registry/ui/cnrc_screens.h"

#include <QDialog>
#include <QPointer>

class QLabel;
class QListWidget;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;

namespace vorta::registry::ui {

class Tcheck_nif : public QDialog
{
    Q_OBJECT
public:
    Tcheck_nif(const RegistryEnv& env, QWidget* parent = nullptr);
    QLabel* nif_lib;
    QPlainTextEdit* memResult;

protected:
    void showEvent(QShowEvent* e) override;

private:
    RegistryEnv m_env;
    bool m_checked = false;
};

// The check list; its object name "CnrcCheckList" lets tests find it.
class CnrcCheckList : public QDialog
{
    Q_OBJECT
public:
    CnrcCheckList(const QString& caption, const QString& text, const QStringList& lines,
                  QWidget* parent = nullptr);
    QListWidget* lines;
    QPushButton* btnAppliquer;
    QPushButton* btnAnnuler;
    QList<bool> ticks() const;
};

class CnrcProgressWindow : public QDialog
{
    Q_OBJECT
public:
    CnrcProgressWindow(const QString& caption, int total, QWidget* parent = nullptr);
    QLabel* label;
    QProgressBar* bar;
    QPushButton* btnAnnuler;
    bool stopped = false;
};

class WidgetRegisterDialogs : public RegisterDialogs
{
public:
    WidgetRegisterDialogs(RegistryEnv env, QWidget* parent) : m_env(std::move(env)), m_parent(parent) {}
    std::optional<QList<bool>> checkList(const QString& caption, const QString& text,
                                         const QStringList& lines) override;
    void progressStart(const QString& caption, int total) override;
    void progressStep(int done, const QString& label) override;
    bool progressStopped() override;
    void progressEnd() override;
    void report(const QString& caption, const QString& text) override;
    void table(const QString& caption, const QString& heading, const QStringList& columns,
               const QList<QStringList>& rows) override;
    void portalSettings() override;
    void taxNumberCheck(const QString& nif) override;
    void busy(bool on) override;

private:
    int run(QDialog& d);
    RegistryEnv m_env;
    QWidget* m_parent;
    std::unique_ptr<CnrcProgressWindow> m_progress;
};

} // namespace vorta::registry::ui
