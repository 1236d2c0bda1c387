/*
 * Loads Qt's French translators onto the running application when constructed, filters its events
 * to set the date widgets' locale, and takes both off again when destroyed.
 */
#include "app/ui/french_ui.h"

#include <QCalendarWidget>
#include <QCoreApplication>
#include <QDateTimeEdit>
#include <QEvent>
#include <QLibraryInfo>
#include <QTranslator>

namespace vorta {

FrenchUi::FrenchUi(const QString& folder)
{
    const QString dir = folder.isEmpty() ? translationsFolder() : folder;
    QCoreApplication* app = QCoreApplication::instance();
    for (const char* name : {"qtbase_fr", "qt_fr"}) {
        auto* translator = new QTranslator(this);
        // A translator that fails to load or install is deleted, so m_translators holds just the
        // installed ones and translated() can go by whether it is empty.
        if (translator->load(QLatin1String(name), dir) && app->installTranslator(translator))
            m_translators.push_back(translator);
        else
            delete translator;
    }
    // Date boxes and their calendars are given the French names as they are first shown, whichever
    // subsystem made them.
    app->installEventFilter(this);
}

FrenchUi::~FrenchUi()
{
    // instance() is null once the application object has gone; there is then nothing to detach
    // from.
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeEventFilter(this);
        for (QTranslator* t : m_translators)
            app->removeTranslator(t);
    }
}

QString FrenchUi::translationsFolder()
{
    return QLibraryInfo::path(QLibraryInfo::TranslationsPath);
}

bool FrenchUi::eventFilter(QObject* watched, QEvent* event)
{
    if (event->type() == QEvent::Polish && watched->isWidgetType() &&
        (qobject_cast<QDateTimeEdit*>(watched) || qobject_cast<QCalendarWidget*>(watched))) {
        auto* w = static_cast<QWidget*>(watched);
        // A widget given its own locale explicitly keeps it.
        if (!w->testAttribute(Qt::WA_SetLocale))
            w->setLocale(m_dates);
    }
    // False lets the Polish event go on to the widget, which still needs it.
    return false;
}

} // namespace vorta
