#pragma once
// "QrCode R.C. Client": the third party's QR-code picture, and the copy of a chosen JPEG file over
// it.
#include "ui_common/screen.h"

class QLabel;
class QPushButton;

namespace vorta::masterdata::ui {

class Tqrcodefrm : public widgets::Screen
{
    Q_OBJECT
public:
    // `target`: the third party's picture file; `folder`: its folder, made when missing.
    Tqrcodefrm(TDM& dm, UserInteraction& ui, Rights rights, const QString& target, const QString& folder,
               QWidget* parent = nullptr);

    QLabel* qrcodeimg = nullptr;
    QPushButton* cxButton1 = nullptr; // "Ajouter"
    QPushButton* cxButton2 = nullptr; // "fermer"

    void loadPicture(const QString& file);
    bool hasPicture() const;

public slots:
    // Asks for a JPEG file and adds it.
    void cxButton1Click();
    void cxButton2Click() { accept(); }
    // Copies `source` over the third party's picture and shows it.
    void addPicture(const QString& source);

private:
    QString m_target, m_folder;
};

// Messages of the QR-code window.
inline constexpr auto kQrCodeAdded = "L'ajout du QrCode avec succès...!";
inline constexpr auto kQrCodeNotCopied = "Impossible de copier le fichier du QrCode.";

} // namespace vorta::masterdata::ui
