#pragma once
// The transport screens of the "Transport" menu: the drivers' pay list TRENUMERATION_CHAUFFEURS (edited
// in place, printed under the company's identity, exported), the drivers' balance TBALANCE_CHAUFFEUR and
// statement TRELEVE_CHAUFFEUR, the trucks' state TETAT_CAMIONS and statement TRELEVE_CAMION, and the
// transport statement TETAT_TR with its expense detail. The statements are report screens over the
// queries of transport_statements.h; their "Imprimer" writes the grid as a workbook. None checks a right.
#include "ui_common/report_screen.h"
#include "ui_common/screen_context.h"

#include <QDate>

class QPushButton;

namespace vorta {
class CommandTable;
}

namespace vorta::widgets {
class ColumnFooter;
class DatasetGrid;
} // namespace vorta::widgets

namespace vorta::weighbridge::ui {

class TRENUMERATION_CHAUFFEURS : public widgets::Screen
{
    Q_OBJECT
public:
    TRENUMERATION_CHAUFFEURS(const widgets::ScreenContext& context, QWidget* parent = nullptr);

    widgets::DatasetGrid* REN_CHAUFFEURS = nullptr;
    QPushButton* AJOUTER = nullptr; // "Imprimer"
    QPushButton* EXCEL = nullptr;
    QPushButton* FERMER = nullptr;

    QString footerText() const;

protected:
    void escapePressed() override;
    void done(int r) override;

private:
    void print();
    void exportRows();
    void refreshFooter();

    widgets::ScreenContext m_ctx;
    widgets::ColumnFooter* m_footer = nullptr;
    bool m_closing = false;
};

class TBALANCE_CHAUFFEUR : public widgets::ReportScreen
{
    Q_OBJECT
public:
    TBALANCE_CHAUFFEUR(const widgets::ScreenContext& context, const QDate& from, const QDate& to,
                       QWidget* parent = nullptr);
};

class TRELEVE_CHAUFFEUR : public widgets::ReportScreen
{
    Q_OBJECT
public:
    TRELEVE_CHAUFFEUR(const widgets::ScreenContext& context, const QVariant& driver, const QString& name,
                      const QDate& from, const QDate& to, QWidget* parent = nullptr);
};

class TETAT_CAMIONS : public widgets::ReportScreen
{
    Q_OBJECT
public:
    TETAT_CAMIONS(const widgets::ScreenContext& context, const QDate& from, const QDate& to,
                  QWidget* parent = nullptr);
};

class TRELEVE_CAMION : public widgets::ReportScreen
{
    Q_OBJECT
public:
    TRELEVE_CAMION(const widgets::ScreenContext& context, const QVariant& truck, const QString& registration,
                   const QDate& from, const QDate& to, QWidget* parent = nullptr);
};

class TETAT_TR : public widgets::ReportScreen
{
    Q_OBJECT
public:
    TETAT_TR(const widgets::ScreenContext& context, const QDate& from, const QDate& to,
             QWidget* parent = nullptr);
    // "détails dépenses": the expense grid of the current row shown, or hidden again.
    void toggleExpenses();
    bool expensesShown() const;
};

// What the transport commands are given: the screens' context as it stands when a command runs, and the
// window the screens belong to.
struct TransportCommandDeps
{
    std::function<widgets::ScreenContext()> context;
    QWidget* parent = nullptr;
};

// "Rénumérations chauffeurs", "Soldes des chauffeurs", "Etat Camions", "Etat des transport" and
// "Achat et Vente direct".
void registerTransportCommands(CommandTable& table, const TransportCommandDeps& deps);

namespace transport_titles {
inline constexpr auto kPayList = "Liste rénumérations des chauffeurs";
inline constexpr auto kBalance = "Balance des chauffeurs";
inline constexpr auto kDriverStatement = "Relevé chauffeur";
inline constexpr auto kTrucks = "Etat des camions";
inline constexpr auto kTruckStatement = "Relevé camion";
inline constexpr auto kTransport = "Etat du transport";
} // namespace transport_titles

} // namespace vorta::weighbridge::ui
