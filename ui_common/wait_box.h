#pragma once
// The waiting box of the long steps (opening a document's lists, the backups and restores...): a
// message without buttons or border icons, captioned "Traitement encours", on top of every window,
// with the hourglass cursor. It is shown at construction, after the pending window events ran, and
// goes away when destroyed, so it also goes when the step fails.
#include <QPointer>
#include <QString>
#include <QWidget>
#include <memory>

class QMessageBox;

namespace vorta::widgets {

inline constexpr auto kWaitMessage = "Veuillez patientez SVP...";
inline constexpr auto kWaitCaption = "Traitement encours";

class WaitBox
{
public:
    explicit WaitBox(QWidget* parent, const QString& text = QString::fromUtf8(kWaitMessage));
    ~WaitBox();
    WaitBox(const WaitBox&) = delete;
    WaitBox& operator=(const WaitBox&) = delete;

    // Hides the box and gives the cursor back; the destructor does it when nobody did.
    void close();
    bool isShown() const;
    QMessageBox* box() const { return m_box.get(); }

private:
    std::unique_ptr<QMessageBox> m_box;
    QPointer<QWidget> m_active; // the window worked in, which gets the keyboard back
    bool m_cursor = false;
};

} // namespace vorta::widgets
