#pragma once
// The graph application for fuzz targets: made once and never destroyed, so
// that no settings are written.

#include "application/VespolarApplication.h"
#include "framework/VesFileDialog.h"

#include <QByteArray>
#include <QDialog>
#include <QEvent>
#include <QMetaObject>
#include <QStringList>

// No one answers a fuzz run's dialogs: file panels come back cancelled, and every
// dialog that shows is rejected at the next turn of whatever event loop waits on it.
class DialogDismisser : public QObject
{
public:
    using QObject::QObject;
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::Show)
            if (auto *dialog = qobject_cast<QDialog *>(watched))
                QMetaObject::invokeMethod(dialog, &QDialog::reject, Qt::QueuedConnection);
        return false;
    }
};

inline void dismissEveryDialog(QCoreApplication *application)
{
    VesFileDialog::setPanelRunner([](const FilePanelRequest &) { return QStringList(); });
    application->installEventFilter(new DialogDismisser(application));
}

inline VespolarApplication &fuzzApplication(const char *targetName)
{
    static VespolarApplication *app = [targetName] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        static int argc = 1;
        static QByteArray name(targetName);
        static char *argv[] = { name.data(), nullptr };
        auto *made = new VespolarApplication(QStringLiteral("Vespolar"), argc, argv);
        made->setQuitOnLastWindowClosed(false);
        made->setGlobalValues();
        made->createWindowManager();
        made->createInterpreter();
        made->createTextBuffer();
        dismissEveryDialog(made);
        return made;
    }();
    return *app;
}
