#pragma once
// What every screen shares: the data module, the interaction that asks and tells the user, the
// user's rights on the screen, the mode the caller sets (the screen's tag), the way nested screens
// are shown modally (replaced by tests, which drive the nested screen through its handlers instead),
// the Enter key moving to the next control, the one place where a failed command is shown in
// French, and the window kept on the screen: clamped and centred when shown, scrolling when its
// layout cannot shrink to the screen, at the size the user last gave it.
#include "core/commands/rights.h"
#include "core/common/user_interaction.h"

#include <QDialog>
#include <functional>

namespace vorta {
class TDM;
}

class QScrollArea;

namespace vorta::widgets {

// Places `dialog` on the screen it is about to show on (its parent's, else the primary one): the
// size the user last gave it under `sizeKey` (else its own), bounded by the screen's available
// area less the window frame, centred in that area. When the minimum size of its layout exceeds
// that area, its content is moved into a scroll area (once), so that no button ends off screen.
void fitToScreen(QDialog& dialog, const QString& sizeKey);
// Keeps the size of `dialog` under `sizeKey` in the user's settings when it differs from the size
// fitToScreen gave it (the user resized it).
void keepScreenSize(const QDialog& dialog, const QString& sizeKey);
// The key a window's size is kept under: its object name (its class name when it has none), and
// the mode it was opened in.
QString screenSizeKey(const QWidget& window, int tag = 0);
// The file the users' window sizes are kept in: "screens.ini" of the user's data folder.
QString screenSizesFile();
// The scroll area fitToScreen put the content of `dialog` in; null while the content fits.
QScrollArea* screenScrollArea(const QDialog& dialog);

struct ScreenContext;

// Where the company's files are (the third party pictures and archived pages).
struct CompanyContext
{
    QString archiveFolder; // the path builder's archive folder ("Net_Dir")
    QString companyCode;   // the open company file's code
    QString fiscalYear;    // PARAMETRES.EXERCICE of the open year
};

class Screen : public QDialog
{
    Q_OBJECT
public:
    using ModalRunner = std::function<int(QDialog&)>;

    Screen(TDM& dm, UserInteraction& ui, Rights rights, QWidget* parent = nullptr);
    // A screen a document subsystem's command opens: on the context's data module and interaction,
    // showing what it opens through the context's modal runner, with the context's rights lookup.
    Screen(const ScreenContext& context, Rights rights, QWidget* parent = nullptr);

    TDM& dm() const { return m_dm; }
    UserInteraction& interaction() const { return m_ui; }
    const Rights& rights() const { return m_rights; }
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }

    // How this screen shows the screens it opens; exec() by default.
    void setModalRunner(ModalRunner runner) { m_runner = std::move(runner); }
    const ModalRunner& modalRunner() const { return m_runner; }
    // The rights of the other screens this one opens; the data module's ROLES by default.
    void setRightsLookup(RightsLookup lookup) { m_rightsLookup = std::move(lookup); }
    const RightsLookup& rightsLookup() const { return m_rightsLookup; }
    Rights rightsFor(int screen) const;

    // Runs a layout of the report project ("CODE_BARE", "CATALOGUE"); none set: nothing is printed.
    using LayoutPrinter = std::function<void(const QString& layout)>;
    void setLayoutPrinter(LayoutPrinter printer) { m_printer = std::move(printer); }
    const LayoutPrinter& layoutPrinter() const { return m_printer; }

    // Shows `screen` modally the way this screen was told to, passing on the runner, the rights and
    // the printer.
    int showModal(QDialog& screen);

    // Showing fits the screen to the display (fitToScreen); hiding keeps the size the user gave it.
    void setVisible(bool visible) override;

    // Runs a command; a refusal or a failure is shown as its French message (a database failure as
    // the server's message) and false is returned. A rule the user stopped shows nothing. Helpers
    // working for a screen run their commands through it too.
    bool guarded(const std::function<void()>& command);

public slots:
    // Runs when the screen is shown (tests call it directly).
    virtual void FormShow() {}

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Enter in `focus`; true when handled (the focus does not move then).
    virtual bool enterPressed(QWidget* focus);
    // Escape; the screens that close on it say so.
    virtual void escapePressed() {}

    TDM& m_dm;
    UserInteraction& m_ui;
    Rights m_rights;

private:
    int m_tag = 0;
    ModalRunner m_runner;
    RightsLookup m_rightsLookup;
    LayoutPrinter m_printer;
    bool m_shown = false;
};

} // namespace vorta::widgets
