// The progress dialog of long reads and writes, with and without its Cancel button.

#include "framework/ProgressDialog.h"

#include <QApplication>
#include <QProgressDialog>
#include <QPushButton>
#include <QtTest>

class TestProgressDialog : public QObject
{
    Q_OBJECT

private slots:
    void onlyACancellableDialogCancels_data()
    {
        QTest::addColumn<bool>("cancellable");
        QTest::newRow("without Cancel button") << false;
        QTest::newRow("with Cancel button") << true;
    }

    void onlyACancellableDialogCancels()
    {
        QFETCH(bool, cancellable);
        const std::unique_ptr<ProgressReport> progress
            = startProgressDialog(QStringLiteral("Reading"), 7, cancellable);
        QVERIFY(progress);
        // The dialog is looked up among the application's top-level widgets and the first
        // QProgressDialog found is taken, so no other may be open during this test.
        QProgressDialog *dialog = nullptr;
        const QWidgetList windows = QApplication::topLevelWidgets();
        for (QWidget *window : windows)
            dialog = dialog ? dialog : qobject_cast<QProgressDialog *>(window);
        QVERIFY(dialog);
        QCOMPARE(dialog->windowModality(), Qt::ApplicationModal);

        progress->setValue(3);
        QCOMPARE(dialog->value(), 3);
        QPushButton *cancel = dialog->findChild<QPushButton *>();
        // A QProgressDialog holds no push button besides the one that cancels, so finding one or
        // none tells whether the dialog can be cancelled.
        QCOMPARE(cancel != nullptr, cancellable);
        // Checked before the click, so that the later true can only come from the click.
        QVERIFY(!progress->wasCanceled());
        if (cancel) {
            cancel->click();
            QVERIFY(progress->wasCanceled());
        }
    }
};

QTEST_MAIN(TestProgressDialog)
#include "tst_progressdialog.moc"
