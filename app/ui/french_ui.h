#pragma once
// Qt's own texts in French: the buttons of message boxes ("Oui", "Non"), the file, folder and print
// dialogs, the context menus of text boxes, from the French translations of Qt's packages; and the
// month and day names of the date boxes and calendars. Numbers keep the program's conventions
// (program_formats.h): a French locale would turn the decimal point into a comma in every number box.
#include <QLocale>
#include <QObject>
#include <QString>
#include <vector>

class QTranslator;

namespace vorta {

class FrenchUi : public QObject
{
public:
    // Installs Qt's French translations ("qtbase_fr", "qt_fr") from `folder` (Qt's translations folder
    // when empty) and the French date names on the running application; undone when destroyed.
    explicit FrenchUi(const QString& folder = QString());
    ~FrenchUi() override;

    // Whether Qt's French texts were found and installed.
    bool translated() const { return !m_translators.empty(); }
    // Qt's translations folder, where the packages put "qtbase_fr.qm".
    static QString translationsFolder();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::vector<QTranslator*> m_translators;
    QLocale m_dates{QLocale::French, QLocale::Algeria};
};

} // namespace vorta
