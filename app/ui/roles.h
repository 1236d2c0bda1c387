#pragma once
// TROLES, heading "Roles utilisateur": the rights rows of one user, one check box per flag.
#include <QDialog>

class QLabel;
class QPushButton;
class QTableWidget;

namespace vorta {

class TDM;
class UserAdmin;
class UserInteraction;

class TROLES : public QDialog
{
    Q_OBJECT
public:
    // Column order of the grid after "TABLES".
    static constexpr const char* kFlags[] = {"AJOUTER", "OUVRIR", "MODIFIER", "SUPPRIMER", "IMPRIMER"};

    // Reopens ROLES on `userId` (the caller restores the logged-in user's rows afterwards).
    TROLES(TDM& dm, UserAdmin& users, UserInteraction& ui, qint64 userId, const QString& userName,
           QWidget* parent = nullptr);

    QLabel* userLabel = nullptr;
    QTableWidget* grid = nullptr;
    QPushButton* BitBtn4 = nullptr; // close: saves

    void FormShow();
    void BitBtn4Click();
    // Ticks or clears a flag of the grid's row `row` (as a click on its box does).
    void setFlag(int row, const QString& flag, bool on);
    void reject() override;

private:
    void fill();

    TDM& m_dm;
    UserAdmin& m_users;
    UserInteraction& m_ui;
    qint64 m_userId;
    bool m_filling = false;
};

} // namespace vorta
