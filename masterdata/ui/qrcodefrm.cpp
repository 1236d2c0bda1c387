/*
 * Shows one QR-code picture and replaces its file by a chosen JPEG. `cxButton1Click` asks for the
 * file and hands it to `addPicture`, which copies it over the target and loads the label again.
 * The constructor loads nothing, so the caller has to call `loadPicture` to show a picture that
 * exists already.
 */
#include "masterdata/ui/qrcodefrm.h"
#include "core/common/replacing_file.h"
#include "core/settings/dialog_folder.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace vorta::masterdata::ui {

using widgets::Screen;

Tqrcodefrm::Tqrcodefrm(TDM& dm, UserInteraction& ui, Rights rights, const QString& target,
                       const QString& folder, QWidget* parent)
    : Screen(dm, ui, rights, parent), m_target(target), m_folder(folder)
{
    setWindowTitle(QStringLiteral("QrCode R.C. Client"));
    auto* layout = new QVBoxLayout(this);
    qrcodeimg = new QLabel(this);
    qrcodeimg->setObjectName("qrcodeimg");
    qrcodeimg->setMinimumSize(240, 240);
    qrcodeimg->setAlignment(Qt::AlignCenter);
    layout->addWidget(qrcodeimg, 1);
    auto* buttons = new QHBoxLayout;
    cxButton1 = new QPushButton(QStringLiteral("Ajouter"), this);
    cxButton2 = new QPushButton(QStringLiteral("fermer"), this);
    buttons->addWidget(cxButton1);
    buttons->addWidget(cxButton2);
    layout->addLayout(buttons);
    connect(cxButton1, &QPushButton::clicked, this, &Tqrcodefrm::cxButton1Click);
    connect(cxButton2, &QPushButton::clicked, this, &Tqrcodefrm::cxButton2Click);
}

// A missing or unreadable file gives a null pixmap and empties the label, so no earlier picture
// stays on view. Others are fitted into 240 by 240 with their proportions kept: 600 by 300 becomes
// 240 by 120.
void Tqrcodefrm::loadPicture(const QString& file)
{
    QPixmap p(file);
    qrcodeimg->setPixmap(p.isNull() ? QPixmap() : p.scaled(qrcodeimg->minimumSize(), Qt::KeepAspectRatio));
}

// Tells what the label shows, not whether the file exists.
bool Tqrcodefrm::hasPicture() const
{
    return !qrcodeimg->pixmap().isNull();
}

void Tqrcodefrm::cxButton1Click()
{
    const QString source = QFileDialog::getOpenFileName(this, QStringLiteral("QrCode"), fileDialogFolder(),
                                                        QStringLiteral("Jpeg (*.jpg)"));
    // The name is empty when the dialog was cancelled.
    if (!source.isEmpty())
        addPicture(source);
}

void Tqrcodefrm::addPicture(const QString& source)
{
    // Only the company's own folder is made (one level): the archive folder must exist.
    if (!QDir(m_folder).exists())
        QDir().mkdir(m_folder);
    // The earlier picture stays until the new one is copied whole.
    try {
        copyFileWhole(source, m_target);
    } catch (const FileWriteError& e) {
        m_ui.warn(QString::fromUtf8(kQrCodeNotCopied) + u'\n' + e.message());
        return;
    }
    m_ui.inform(QString::fromUtf8(kQrCodeAdded));
    // Read from the target rather than the source, so the window shows the stored copy.
    loadPicture(m_target);
}

} // namespace vorta::masterdata::ui
